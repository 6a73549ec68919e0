// Window tests run on Qt's offscreen platform with every message box answered
// by the box service instead of being shown.

#include "AjudaDialogo.h"
#include "Caixas.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A schedule left over by one test must not act on the next test's dialogs.
class LimpaAgendas : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        zev::test::CancelaAgendas();
        zev::Caixas::Limpa();
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zev::Caixas::ModoTeste(true);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LimpaAgendas);
    zev::test::InstalaGuarda();
    return RUN_ALL_TESTS();
}
