#include "SafeUpload.h"

#include "CaixaNomes.h"
#include "LocalFile.h"

#include <set>
#include <string_view>

namespace zev::ftp {
namespace {

using Kind = FtpError::Kind;

// Names as a server that does not tell letter case apart compares them.
std::string Folded(const std::string& name) {
    return DobraCaixa(name);
}

bool Sendable(const std::string& name) {
    return !name.empty() && name.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// Nothing more can be done on the session: it broke, timed out or was cancelled.
bool SessionEnded(const FtpClient& client, const FtpError& e) {
    return e.kind() == Kind::Cancelled || !client.Connected();
}

// The outcome when a rename step ended with `e`: with the session alive the
// server refused it and the new content stays under the temporary name; without
// it, whether the server did it is unknown.
UploadOutcome AfterRenameFailure(const FtpClient& client, const FtpError& e,
                                 UploadOutcome refused) {
    return SessionEnded(client, e) ? UploadOutcome::Unconfirmed : refused;
}

} // namespace

std::optional<std::int64_t> ListedSize(FtpClient& client, const std::string& name) {
    client.List();
    const std::string wanted = Folded(name);
    for (const ListEntry& e : client.DirectoryListing())
        if (e.Type != ItemType::Directory && Folded(e.FileName) == wanted)
            return e.Size;
    return std::nullopt;
}

UploadResult SafeUpload(FtpClient& client, const UploadItem& item,
                        const std::function<void()>& verified, bool transferNext) {
    UploadResult r;
    r.outcome = UploadOutcome::Failed;
    r.step = UploadStep::Check;
    if (!Sendable(item.tempName) || !Sendable(item.finalName)) {
        r.error = FtpError(Kind::InvalidName, "an empty name, or one with a line break or NUL");
        return r;
    }
    // Appending to the final file itself would spoil the version the path keeps.
    if (Folded(item.tempName) == Folded(item.finalName)) {
        r.error = FtpError(Kind::InvalidName, "the temporary name is the final name");
        return r;
    }
    // Nothing on the server is touched for a file that cannot be read.
    r.localSize = LocalFile::RegularFileSize(item.localPath);
    if (r.localSize < 0) {
        r.error = FtpError(Kind::LocalFile, "no regular file at " + item.localPath);
        return r;
    }

    r.step = UploadStep::Send;
    try {
        if (item.resumeAt > 0)
            client.PutFrom(item.localPath, item.tempName, item.resumeAt);
        else
            client.Put(item.localPath, item.tempName, /*append=*/true);
        r.accepted = true;
    } catch (const FtpError& e) {
        r.accepted = client.TransferAccepted();
        r.error = e;
        if (e.kind() == Kind::NoHash)
            r.step = UploadStep::Check; // refused before the APPE
        return r;
    }

    // What the server must end up holding: the file as it was when the send
    // began. A file that changed while it was sent is not taken for that one.
    r.step = UploadStep::Verify;
    const std::int64_t confirmed = client.ConfirmedBytes();
    if (confirmed != r.localSize - item.resumeAt ||
        LocalFile::RegularFileSize(item.localPath) != r.localSize) {
        r.error =
            FtpError(Kind::LocalFile, "the file changed while it was sent: " + item.localPath);
        return r;
    }
    // The server's own size of what it stored: its SIZE, else the size in its
    // listing. A server that gives neither has at least confirmed, with its
    // final reply to the APPE, that every byte arrived, into a name that was free.
    // Its hash, where one is compared, is asked in the same exchange.
    FtpClient::StoredFile stored;
    try {
        stored = client.CheckStored(item.tempName);
        r.remoteSize = stored.size;
        if (r.remoteSize < 0) {
            const std::optional<std::int64_t> listed = ListedSize(client, item.tempName);
            if (!listed) {
                r.error = FtpError(Kind::Protocol, "the file sent is not in the listing");
                return r;
            }
            r.remoteSize = *listed;
        }
    } catch (const FtpError& e) {
        r.error = e;
        return r;
    }
    if (r.remoteSize < 0)
        r.remoteSize = item.resumeAt + confirmed;
    if (r.remoteSize != r.localSize)
        return r;
    // The same size may still hold other bytes: where the server hashes files,
    // its hash of what it stored decides.
    r.hash = stored.hash;
    if (stored.hashFailure) {
        r.error = stored.hashFailure;
        return r;
    }
    if (r.hash && !r.hash->Matches()) {
        r.error = FtpError(Kind::HashMismatch,
                           std::string("the server's ") + HashAlgorithmName(r.hash->algorithm) +
                               " " + r.hash->remote + " is not the file's " + r.hash->local);
        return r;
    }
    if (verified)
        verified();

    r.step = UploadStep::Rename;
    std::optional<FtpError> refusal;
    try {
        refusal = client.TryRename(item.tempName, item.finalName, transferNext);
    } catch (const FtpError& e) {
        r.error = e;
        r.outcome = AfterRenameFailure(client, e, UploadOutcome::NotRenamed);
        return r;
    }
    if (!refusal) {
        r.outcome = UploadOutcome::Sent;
        return r;
    }
    // The server took RNFR and refused RNTO: servers on Windows never rename
    // over an existing file. The old one goes only now that the new one is
    // verified on the server; when it cannot go, the refusal of the rename is
    // what the caller is told.
    r.error = refusal;
    r.step = UploadStep::DeleteFinal;
    try {
        client.Delete(item.finalName);
    } catch (const FtpError& e) {
        if (SessionEnded(client, e)) {
            r.error = e;
            r.outcome = UploadOutcome::Unconfirmed;
        } else {
            r.outcome = UploadOutcome::NotRenamed;
        }
        return r;
    }
    r.step = UploadStep::RenameAgain;
    try {
        client.Rename(item.tempName, item.finalName);
    } catch (const FtpError& e) {
        r.error = e;
        r.outcome = AfterRenameFailure(client, e, UploadOutcome::FinalDeleted);
        return r;
    }
    r.error.reset();
    r.outcome = UploadOutcome::Sent;
    return r;
}

std::vector<UploadResult> SafeUploadBatch(FtpClient& client, const std::vector<UploadItem>& items,
                                          const UploadBatchEvents& events) {
    std::vector<UploadResult> results(items.size());
    // Names under which this batch may have left content of its own: temporary
    // files not renamed away, and the files it sent.
    std::set<std::string> leftTemporaries;
    std::set<std::string> sentFinals;
    bool stopped = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        UploadResult& r = results[i];
        if (!stopped) {
            if (events.starting)
                events.starting(i);
            const std::string temp = Folded(items[i].tempName);
            const std::string final = Folded(items[i].finalName);
            if (leftTemporaries.count(temp) || sentFinals.count(temp) ||
                leftTemporaries.count(final)) {
                r.outcome = UploadOutcome::Failed;
                r.step = UploadStep::Check;
                r.error = FtpError(
                    Kind::InvalidName,
                    "an earlier file of the batch left content under " +
                        (leftTemporaries.count(final) ? items[i].finalName : items[i].tempName));
            } else {
                r = SafeUpload(
                    client, items[i],
                    [&events, i] {
                        if (events.verified)
                            events.verified(i);
                    },
                    i + 1 < items.size());
                if (r.outcome == UploadOutcome::Sent)
                    sentFinals.insert(final);
                else if (r.step != UploadStep::Check)
                    leftTemporaries.insert(temp);
                stopped = r.error && SessionEnded(client, *r.error);
            }
        }
        if (events.finished)
            events.finished(i, r);
    }
    return results;
}

} // namespace zev::ftp
