#pragma once
// The program's FTP client: a blocking API over one control connection, passive
// data connections, optional explicit FTPS. Qt-free; names and paths are UTF-8.

#include "FtpError.h"
#include "FtpTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zev::ftp {

class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Settings take effect at the next Connect.
    ClientSettings& Settings();
    const ClientSettings& Settings() const;

    // Running byte count of the current transfer, called on the thread that runs
    // Put/Get, at a bounded rate (about 25 a second) plus once with the final count.
    std::function<void(WorkMode, std::int64_t)> OnWork;

    // Greeting, USER, PASS, FEAT, OPTS UTF8 ON when offered, TYPE I with a NOOP
    // in the same write (and AUTH TLS, PBSZ 0, PROT P when FTPS is on); a PWD
    // follows when the NOOP's reply does not come at once. Drops any connection
    // left open first.
    void Connect();
    // QUIT, then close. Never throws; does nothing without a connection. After a
    // cancel the reply the server still owes (to the command, or to the
    // transfer broken off) is awaited first, and QUIT goes only if it comes
    // within the wait; a cancel that cut a command line short only closes.
    void Disconnect() noexcept;
    // False once a cancel ended the session, even while the connection is
    // kept for Disconnect's goodbye.
    bool Connected() const;

    void ChangeDir(const std::string& name); // CWD: 200, 250, 257
    void ChangeDirUp();                      // CDUP: 200, 250
    std::string RetrieveCurrentDir();        // PWD: 257, text between the first two quotes

    // Entries of a listing as they arrive: each call gets the next ones in
    // listing order, on the thread that runs List.
    using ListingPiece = std::function<void(const ListEntry* first, std::size_t count)>;

    // MLSD when FEAT offers it, else LIST. Fills DirectoryListing in listing order.
    void List();
    // The same, handing each piece of the listing to `onPiece` while the rest is
    // still on its way. When List throws, what was handed on is no listing.
    void List(const ListingPiece& onPiece);
    // The same again, keeping nothing: each piece goes to `onPiece` and is then
    // dropped, and DirectoryListing() is empty afterwards. For a caller that keeps
    // the entries its own way or only passes them on: a long listing then takes
    // the memory of one piece instead of the whole.
    void ListWithoutKeeping(const ListingPiece& onPiece);
    const std::vector<ListEntry>& DirectoryListing() const;

    void MakeDir(const std::string& name);                       // MKD: 257
    void RemoveDir(const std::string& name);                     // RMD: 250
    void Delete(const std::string& name);                        // DELE: 200, 250, 257
    void Rename(const std::string& from, const std::string& to); // RNFR 350, RNTO 250
    // As Rename, except when the server takes RNFR and refuses RNTO: the source
    // could be renamed, only not onto `to` (servers on Windows refuse an existing
    // `to`). That refusal comes back instead of being thrown; empty when renamed.
    // Uses the RNFR that CheckStored of `from` sent ahead, when it did. With
    // `transferNext`, where the session takes commands ahead of replies, the
    // next transfer's EPSV (or PASV) goes along with the RNTO.
    std::optional<FtpError> TryRename(const std::string& from, const std::string& to,
                                      bool transferNext = false);
    // SIZE: the 213 number, or -1 for any other reply. Throws only when the
    // connection fails.
    std::int64_t Size(const std::string& name);
    // MDTM: the file's modification time as the 213 reply writes it
    // (YYYYMMDDHHMMSS, UTC, with any fraction), or empty for any other reply.
    // Throws only when the connection fails.
    std::string ModifiedTime(const std::string& name);

    // Sends a local file with APPE (append) or STOR. Throws on any failure,
    // including a connection closed before the server confirmed the transfer.
    void Put(const std::string& localPath, const std::string& remoteName, bool append);
    // RETR into a local file made anew, from the first byte. With a `knownSize`
    // of 0 or more, a byte past it ends the download at once with Kind::Oversized,
    // before it is written: a server that never stops cannot fill the disk.
    void Get(const std::string& remoteName, const std::string& localPath,
             std::int64_t knownSize = -1);
    // With the settings' hashCheck on, Put and Get hash the bytes they move,
    // while they move them, with the best algorithm the server also offers
    // (SHA-256, SHA-1, MD5; settled once per session). Under
    // HashPolicy::Required a server that offers none makes them throw
    // Kind::NoHash before anything is sent or made.
    //
    // The server's hash of `name`, the file the latest Put or Get moved,
    // beside the hash of the bytes that transfer moved. nullopt when there is
    // nothing to compare (hashCheck Off, no hash offered, a reply that does not
    // parse); under HashPolicy::Required each of those throws Kind::NoHash
    // instead. Whether they match is the caller's to see (Matches).
    std::optional<HashComparison> CompareHash(const std::string& name);

    // What the server holds under `name`, the file the latest Put sent.
    struct StoredFile {
        std::int64_t size = -1; // as Size gives it
        // As CompareHash gives it, with what CompareHash would throw kept in
        // hashFailure (NoHash).
        std::optional<HashComparison> hash;
        std::optional<FtpError> hashFailure;
    };
    // SIZE of `name` and, where the bytes sent were hashed, the server's hash of
    // it. Where the session takes commands ahead of replies, both go in one
    // write, and RNFR `name` behind them: a TryRename from `name` that comes next
    // then waits for its RNTO's reply only. When another call comes first, an
    // RNTO onto `name` itself closes the RNFR (servers differ on what they do
    // with an RNFR left open: proftpd refuses every other command). Throws only
    // when the connection fails.
    StoredFile CheckStored(const std::string& name);

    // FEAT offered REST STREAM: a transfer can start past the first byte.
    bool ResumeOffered() const;

    // What came of a transfer that starts past the first byte.
    enum class Continued {
        Done,       // the transfer is whole
        Differs,    // the server's first bytes were not the ones expected: given up (ABOR)
        RestRefused // the server refused REST: nothing else was sent
    };
    // Continues a download: REST at `offset` minus the size of `overlap`, then
    // RETR. The first bytes to arrive must equal `overlap` (what the local file
    // holds just before `offset`); only then is the local file, cut to `offset`
    // bytes, written on with the rest. When they differ the local file is left
    // untouched. `knownSize` is the whole file's, as in Get. Work events count
    // every byte received, the overlap included.
    Continued GetFrom(const std::string& remoteName, const std::string& localPath,
                      std::int64_t offset, const std::string& overlap, std::int64_t knownSize = -1);
    // Up to `length` bytes of a remote file from byte `offset` (REST, RETR, ABOR
    // once they are read); fewer at the file's end. nullopt when REST is refused.
    std::optional<std::string> ReadRange(const std::string& remoteName, std::int64_t offset,
                                         std::size_t length);
    // Sends the local file from byte `offset` on, added to the end of
    // `remoteName` (APPE): an upload continued where it stopped.
    void PutFrom(const std::string& localPath, const std::string& remoteName, std::int64_t offset);

    // The server took TYPE I and a NOOP sent with it before the first reply:
    // CheckStored and TryRename send commands ahead of replies (settled at Connect).
    bool CommandsAhead() const;

    // Bytes the latest Put or Get moved, once the server's final reply confirmed
    // the transfer; -1 while a transfer runs or when the latest one failed.
    std::int64_t ConfirmedBytes() const;
    // Whether the server took the latest transfer's command (its 1xx reply):
    // from then on bytes may have arrived, also when the call failed.
    bool TransferAccepted() const;

    // Thread-safe: aborts the call under way (and any later call until the next
    // Connect) with FtpError::Kind::Cancelled within a fraction of a second,
    // whatever the server does.
    void Cancel();

    // True when names travel as UTF-8 (the server announced UTF8).
    bool Utf8Names() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zev::ftp
