#pragma once
// An upload that never loses the version already on the server: the file goes
// up under a temporary name, its size on the server is checked against the
// local one, and only then does it take the final name. One file or a batch,
// over a connected FtpClient, in its current folder; no window needed.

#include "FtpClient.h"
#include "FtpError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zev::ftp {

struct UploadItem {
    std::string localPath; // UTF-8
    // Free on the server: no file of this name in the folder (the caller knows
    // from a listing). The file is sent with APPE, so a name that turns out to
    // be taken after all gets the bytes added to it, never replaced, and fails
    // the size check. Nothing is ever deleted under this name.
    std::string tempName;
    std::string finalName;
    // The temporary name already holds this many of the file's first bytes,
    // checked by CheckUploadResume: only the rest is sent (APPE from there).
    std::int64_t resumeAt = 0;
};

enum class UploadOutcome {
    Sent,         // the new content is under the final name
    Failed,       // the final name is untouched; the temporary name may hold part of the file
    NotRenamed,   // the new content, verified, is under the temporary name; the final name
                  // is untouched
    FinalDeleted, // the new content, verified, is under the temporary name; the old file of
                  // the final name was deleted (the server would not rename over it)
    Unconfirmed,  // the session ended (lost or cancelled) during the rename: the new content,
                  // verified, is under the temporary name or already under the final one;
                  // see UploadStep for what the old final file may have become
    NotSent       // the batch stopped before this file: nothing of it was done
};

// The steps of the safe path, in order; a result names the one it ended at.
enum class UploadStep {
    None,        // nothing was tried (NotSent)
    Check,       // before anything was sent: the local file is no regular readable file
                 // (error LocalFile), a name cannot be used (error InvalidName), or
                 // the settings require the server's hash and it offers none (NoHash)
    Send,        // APPE of the local file under the temporary name
    Verify,      // the local file changed while it was sent (error LocalFile), the
                 // server's size differs from the local one (no error; see remoteSize),
                 // a server without SIZE does not list the file sent (error Protocol),
                 // the server's hash of it differs (error HashMismatch; see hash), or
                 // gives none where the settings require one (error NoHash)
    Rename,      // RNFR/RNTO onto the final name. Unconfirmed here: the old final file
                 // is there or already replaced by the new content
    DeleteFinal, // DELE of the old final file after RNTO onto it was refused. Unconfirmed
                 // here: the old final file may be gone
    RenameAgain  // RNFR/RNTO once the old final file is gone
};

struct UploadResult {
    UploadOutcome outcome = UploadOutcome::NotSent;
    UploadStep step = UploadStep::None;
    // The failure that decided the outcome, when one did (the server's code and
    // text for a refusal); empty when sent, and when only the sizes differed.
    // NotRenamed and FinalDeleted carry the server's refusal of a rename, also
    // when the delete of the old final file was refused after it.
    std::optional<FtpError> error;
    // The server took the APPE (its 1xx reply): bytes of ours may be under the
    // temporary name from then on, whatever came after.
    bool accepted = false;
    std::int64_t localSize = -1;  // the local file's size when the send began
    std::int64_t remoteSize = -1; // the size checked on the server (SIZE, else its
                                  // listing's, else the bytes it confirmed receiving)
    // The server's hash of the file under the temporary name beside the hash of
    // the bytes sent, where the settings asked for one and the server gave it.
    std::optional<HashComparison> hash;
};

// The size of file `name` in a fresh listing of the current folder (which
// replaces the client's DirectoryListing), for a server without SIZE; letter
// case is not told apart. -1 when the listing gives no size, nullopt when it
// lists no such file. Throws FtpError as the listing does.
std::optional<std::int64_t> ListedSize(FtpClient& client, const std::string& name);

// Sends one file: APPE under the temporary name; the server's SIZE of it (where
// SIZE gives none, its size in a listing of the folder, which replaces the
// client's DirectoryListing; where that gives none either, the byte count the
// server confirmed with its final reply) must equal the local size, which must
// not have changed meanwhile; with the client's hashCheck on, the server's hash
// of it must equal the hash of the bytes sent (FtpClient::CompareHash); then
// RNFR/RNTO onto the final name. Where the server refuses to rename onto an
// existing name (servers on Windows), the old final file is deleted and the
// rename tried again: the only delete of the whole path. Every failure ends up in
// the result; nothing is thrown. FtpClient::Cancel from another thread ends it
// within a fraction of a second (error Kind::Cancelled), and the session is then
// gone, as after a lost connection. Work events come from the client's OnWork.
// `verified`, when given, is called once the size on the server agrees, just
// before the rename: what the transfer took ends there. With `transferNext` (a
// transfer comes next on the session), its passive command may go with the
// RNTO (FtpClient::TryRename). The size, the hash and the RNFR go in one
// exchange where the session allows it (FtpClient::CheckStored); the RNTO goes
// only once both agree.
UploadResult SafeUpload(FtpClient& client, const UploadItem& item,
                        const std::function<void()>& verified = {}, bool transferNext = false);

// Told on the thread that runs the batch.
struct UploadBatchEvents {
    // Item `index` starts now; its work events follow, counted from 0.
    std::function<void(std::size_t index)> starting;
    // Item `index` arrived whole under its temporary name; its rename follows.
    std::function<void(std::size_t index)> verified;
    // Item `index` has ended; called once for every item, in order, also for
    // those the batch did not reach (NotSent).
    std::function<void(std::size_t index, const UploadResult& result)> finished;
};

// Sends the items one after the other, each by SafeUpload. A failed file does
// not stop the others; a lost session (connection, time limit, cancel) does:
// every item after it is NotSent. An earlier item may leave content of its own
// under a name (its temporary name when it failed or was not renamed, its final
// name when sent): an item that would append to such a name (its temporary
// name) or rename over a leftover temporary file (its final name) is not sent
// at all: Failed at Check, InvalidName. Names are compared with letters folded
// to one case (DobraCaixa, accented ones included), as servers on Windows
// compare them. An exception thrown
// by an event goes to the caller.
std::vector<UploadResult> SafeUploadBatch(FtpClient& client, const std::vector<UploadItem>& items,
                                          const UploadBatchEvents& events = {});

} // namespace zev::ftp
