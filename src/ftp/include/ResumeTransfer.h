#pragma once
// A transfer that stopped part-way goes on from where it stopped, but only when
// the bytes already there provably belong to the same file: the file's size and
// time are those noted when the partial copy began, and the 64 KiB before the
// point where it goes on are read again from the other side and compared. Any
// doubt, and the file starts again from its first byte (or, for an upload, the
// caller starts a new temporary file). The rule lives here, in one place, over a
// connected FtpClient in its current folder; no window needed.

#include "FtpClient.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zev::ftp {

// What is noted of a file to tell later whether it is still the same one: its
// size and its modification time (an opaque number, only ever compared; none
// where the server offers no MDTM).
struct FileStamp {
    std::int64_t size = -1;
    std::optional<std::int64_t> time;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The server's SIZE and MDTM of a remote file (size -1 when SIZE gives none).
// Throws FtpError when the connection fails.
FileStamp RemoteStamp(FtpClient& client, const std::string& name);
// The size and last-write time of a local file; size -1 when it is no regular file.
FileStamp LocalStamp(const std::string& localPath);

// How much is read again and compared before a transfer goes on.
constexpr std::size_t kResumeOverlap = 64 << 10;

// Why a transfer did not go on from where it stopped.
enum class FromStartReason {
    None,        // it went on
    NoPartial,   // nothing was there to go on from
    NoResume,    // the server offers no REST STREAM
    RestRefused, // the server answered REST with an error
    FileChanged, // the file's size or time is no longer the one noted
    TailDiffers  // the bytes before the point of resuming are not the same
};

// Where a transfer starts: `offset` 0 is the first byte, and `reason` says why
// it is not where the partial copy stopped.
struct ResumePlan {
    std::int64_t offset = 0;
    FromStartReason reason = FromStartReason::NoPartial;
    friend bool operator==(const ResumePlan&, const ResumePlan&) = default;
};

// The decision before any byte is compared. `partialSize` is what the partial
// copy holds (-1 when there is none), `noted` the stamp of the file being copied
// when the partial copy began, `now` its stamp now.
ResumePlan PlanResume(std::int64_t partialSize, const FileStamp& noted, const FileStamp& now,
                      bool resumeOffered);

// Downloads `remoteName` into `partialPath`. Where the plan allows, the partial
// there goes on from its end once the server's 64 KiB before that end match its
// own last 64 KiB (read on the transfer's own data connection); otherwise the
// partial is replaced by the file from its first byte. `noted` is the remote
// file's stamp when the partial began, `now` its stamp now (RemoteStamp), whose
// size bounds the download as in FtpClient::Get. Throws FtpError as Get does;
// the result says where the transfer started and why. `starting`, when given,
// hears the byte of the file at which the work events' count begins, before
// each transfer this makes (one, or two when the compared bytes differ).
ResumePlan ContinueDownload(FtpClient& client, const std::string& remoteName,
                            const std::string& partialPath, const FileStamp& noted,
                            const FileStamp& now,
                            const std::function<void(std::int64_t)>& starting = {});

// Goes on with an upload whose fragment `fragmentName` holds the first part of
// `localPath` (its size on the server is where it stopped), once the local file
// still has the stamp `noted` when the fragment began and the fragment's last
// 64 KiB (REST, RETR, ABOR once read) equal the local bytes at the same place:
// then APPE sends the rest, and the result has the offset it went on from.
// Otherwise nothing is sent, and the reason tells the caller, who starts a new
// temporary file; the fragment is left as it is. Throws FtpError as Put does.
ResumePlan ContinueUpload(FtpClient& client, const std::string& localPath,
                          const std::string& fragmentName, const FileStamp& noted);
// The same checks without sending anything: where the upload may go on, for a
// caller that sends the rest its own way (SafeUpload's UploadItem::resumeAt).
ResumePlan CheckUploadResume(FtpClient& client, const std::string& localPath,
                             const std::string& fragmentName, const FileStamp& noted);

} // namespace zev::ftp
