/*
 * Decides whether an interrupted FTP transfer can go on from its partial copy, and carries it on
 * when it can. Stamps of size and time show whether the source is still the one noted earlier, and
 * PlanResume turns them and the partial's size into an offset or a reason to start over. The last
 * bytes before that offset are then compared with the source before anything is appended.
 * Downloads fall back to a full transfer by themselves, while uploads only report the reason.
 */
#include "ResumeTransfer.h"

#include "LocalFile.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>

namespace zev::ftp {
namespace {

std::filesystem::path Utf8Path(const std::string& path) {
    // Going through u8string makes the path read as UTF-8, whatever narrow encoding the platform
    // uses.
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

// The bytes of a local file from `offset`, fewer at its end.
std::string LocalBytes(const std::string& path, std::int64_t offset, std::size_t length) {
    LocalFile file = LocalFile::OpenForReading(path);
    file.Seek(offset);
    std::string bytes(length, '\0');
    // Cut to what was really read, so a short file yields a short string and not padding zeros
    // that would enter the comparison.
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

// An offset smaller than kResumeOverlap gives the offset itself, so the check never reaches before
// byte 0.
std::size_t OverlapBefore(std::int64_t offset) {
    return static_cast<std::size_t>(std::min<std::int64_t>(offset, kResumeOverlap));
}

} // namespace

FileStamp RemoteStamp(FtpClient& client, const std::string& name) {
    FileStamp stamp;
    stamp.size = client.Size(name);
    // Only compared: the date's fourteen digits (YYYYMMDDHHMMSS) as one number.
    const std::string time = client.ModifiedTime(name);
    std::int64_t digits = 0;
    // All fourteen characters must parse; a fraction after them is ignored, so
    // "20240102030405.123" gives 20240102030405. Otherwise the time keeps its default.
    if (time.size() >= 14 &&
        std::from_chars(time.data(), time.data() + 14, digits).ptr == time.data() + 14)
        stamp.time = digits;
    return stamp;
}

FileStamp LocalStamp(const std::string& localPath) {
    FileStamp stamp;
    stamp.size = LocalFile::RegularFileSize(localPath);
    if (stamp.size < 0)
        return stamp;
    // With the error code a failed time lookup does not throw; the stamp then carries the size
    // alone.
    std::error_code error;
    const auto written = std::filesystem::last_write_time(Utf8Path(localPath), error);
    if (!error)
        stamp.time =
            std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch())
                .count();
    return stamp;
}

// The checks run in order and the first that fails names the reason. With equal stamps of size
// 1000, a partial of 700 resumes at 700, one of 1000 resumes at 1000, and one of 1200 starts over.
ResumePlan PlanResume(std::int64_t partialSize, const FileStamp& noted, const FileStamp& now,
                      bool resumeOffered) {
    if (partialSize <= 0)
        return {0, FromStartReason::NoPartial};
    if (!resumeOffered)
        return {0, FromStartReason::NoResume};
    // A size never learnt proves nothing.
    if (noted.size < 0 || noted != now)
        return {0, FromStartReason::FileChanged};
    // More than the whole file cannot be the start of it.
    if (partialSize > now.size)
        return {0, FromStartReason::TailDiffers};
    return {partialSize, FromStartReason::None};
}

ResumePlan ContinueDownload(FtpClient& client, const std::string& remoteName,
                            const std::string& partialPath, const FileStamp& noted,
                            const FileStamp& now,
                            const std::function<void(std::int64_t)>& starting) {
    ResumePlan plan =
        PlanResume(LocalFile::RegularFileSize(partialPath), noted, now, client.ResumeOffered());
    if (plan.reason == FromStartReason::None) {
        const std::size_t overlap = OverlapBefore(plan.offset);
        const std::string tail =
            LocalBytes(partialPath, plan.offset - static_cast<std::int64_t>(overlap), overlap);
        // Reports where the compared tail begins, not the resume offset. If the attempt is turned
        // down, the callback is called again with 0.
        if (starting)
            starting(plan.offset - static_cast<std::int64_t>(tail.size()));
        switch (client.GetFrom(remoteName, partialPath, plan.offset, tail, now.size)) {
        case FtpClient::Continued::Done:
            return plan;
        case FtpClient::Continued::Differs:
            plan = {0, FromStartReason::TailDiffers};
            break;
        case FtpClient::Continued::RestRefused:
            plan = {0, FromStartReason::RestRefused};
            break;
        }
    }
    if (starting)
        starting(0);
    client.Get(remoteName, partialPath, now.size);
    // After a fallback the plan still holds the reason for starting over, although the whole file
    // has now been fetched.
    return plan;
}

ResumePlan ContinueUpload(FtpClient& client, const std::string& localPath,
                          const std::string& fragmentName, const FileStamp& noted) {
    const ResumePlan plan = CheckUploadResume(client, localPath, fragmentName, noted);
    // For any other reason nothing is sent, and the caller has to start the upload anew.
    if (plan.reason == FromStartReason::None)
        client.PutFrom(localPath, fragmentName, plan.offset);
    return plan;
}

ResumePlan CheckUploadResume(FtpClient& client, const std::string& localPath,
                             const std::string& fragmentName, const FileStamp& noted) {
    const FileStamp local = LocalStamp(localPath);
    const std::int64_t fragment = client.Size(fragmentName);
    // A negative fragment size counts as no partial here.
    ResumePlan plan = PlanResume(fragment, noted, local, client.ResumeOffered());
    if (plan.reason != FromStartReason::None)
        return plan;
    const std::size_t overlap = OverlapBefore(plan.offset);
    const std::int64_t from = plan.offset - static_cast<std::int64_t>(overlap);
    const std::optional<std::string> remote = client.ReadRange(fragmentName, from, overlap);
    if (!remote)
        return {0, FromStartReason::RestRefused};
    // A local file that has since shrunk reads short, and so differs too.
    if (*remote != LocalBytes(localPath, from, overlap))
        return {0, FromStartReason::TailDiffers};
    return plan;
}

} // namespace zev::ftp
