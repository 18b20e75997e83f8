// What the plug-ins expect of the operating system, done for Linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// --- Special folders -------------------------------------------------------------------
// LocalAppData -> $XDG_DATA_HOME (default ~/.local/share), RoamingAppData -> $XDG_CONFIG_HOME
// (~/.config), Desktop -> $XDG_DESKTOP_DIR (~/Desktop). Like Windows' folders the two
// application-data folders always exist: a missing one is created. The Desktop is never
// created: nothing when it is missing. Nothing when HOME is unset or a folder cannot be made.
enum class SpecialFolder { LocalAppData, RoamingAppData, Desktop };
std::optional<std::filesystem::path> GetSpecialFolder(SpecialFolder which);
// Where that folder is or belongs, without making it; empty when HOME is unset.
std::filesystem::path SpecialFolderPath(SpecialFolder which);

// --- Text-mode files ---------------------------------------------------------------------
// The bytes a Windows text-mode stream writes and reads: LF -> CR LF on write;
// CR LF -> LF on read, and a byte 0x1A ends the text.
std::string ToTextMode(std::string_view text);
std::string FromTextMode(std::string_view bytes);
// Appends (or, with truncate, replaces) the text-mode form of text in one write call.
bool WriteTextModeFile(const std::filesystem::path& p, std::string_view text, bool truncate);
bool ReadTextModeFile(const std::filesystem::path& p, std::string& out);

// --- Whole files ------------------------------------------------------------------------
bool ReadFileBytes(const std::filesystem::path& p, std::string& out);
// Write aside, flush, rename: the old file stays until the new one is whole.
bool WriteFileAtomic(const std::filesystem::path& p, std::string_view bytes, unsigned mode = 0644);
// The same, telling which step failed: the file aside could not be made, written and flushed,
// or put in place. The old file is untouched after any of them, except when the new file was
// put in place but its folder could not be flushed (Rename as well).
enum class AtomicWriteFailure { None, CreateAside, Write, Rename };
// error (when given) receives the system's error number of the call that failed, 0 when none did.
bool WriteFileAtomic(const std::filesystem::path& p, std::string_view bytes, unsigned mode,
                     AtomicWriteFailure* failed, int* error = nullptr);

// A file written in pieces (a download) and put in place only when whole, the same way:
// the bytes go to a locked file aside (".<name>.XXXXXX") that Commit flushes and renames.
// Before the file aside is made, its full path is noted in a locked note of the platform's
// own (see RemoveNotedInterruptedWrites); the note goes once the file aside is renamed or
// removed. A writer given up without Commit removes its file aside; one that a crash hook
// stopped leaves what a kill would, for the sweep of noted writes. Each writer first runs
// that sweep, so what a killed write left, in whatever folder, goes by the next write too.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target, unsigned mode = 0644);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once any step failed; nothing more is written then.
    bool Write(std::string_view bytes);
    // Flushes and puts the file in place; false (and the old file untouched) when it could not.
    // False too, with the step Rename, when the new file is in place but its folder could not
    // be flushed: the rename may not survive a power loss.
    bool Commit();
    // The first step that failed, or None.
    AtomicWriteFailure Failure() const { return fFailed; }
    // The system's error number of the call that failed first (errno), 0 when none did.
    int Error() const { return fError; }

private:
    struct Aside;
    void Fail(AtomicWriteFailure step, int error);
    void Stop(AtomicWriteFailure step);
    std::filesystem::path fTarget;
    std::unique_ptr<Aside> fAside;
    AtomicWriteFailure fFailed = AtomicWriteFailure::None;
    int fError = 0;
    bool fCommitted = false;
    bool fStopped = false;
};

// --- Crash safety --------------------------------------------------------------------------
// The steps of an atomic write and of a folder swap after which a kill would leave something
// on disk. Tests install a hook that answers true to end the operation right there, leaving
// exactly what a kill at that moment would; the operation then reports failure. No hook in
// normal runs.
enum class CrashPoint {
    Noted,         // the note of the file aside is written, the file aside not yet made
    AsideCreated,  // the empty file aside exists
    AsideWritten,  // the file aside is whole and flushed, not yet renamed
    Renamed,       // the new file is in place, its note not yet dropped, the folder not flushed
    SwapStart,     // before the folders change
    SwapOldAside,  // (two-rename swap) the old folder is aside, nothing in place
    SwapDone,      // the fresh folder is in place, the old one not yet removed
};
using CrashHook = std::function<bool(CrashPoint point, const std::filesystem::path& target)>;
// Returns the previous hook.
CrashHook SetCrashHook(CrashHook hook);
// True when the hook asks to stop at this point.
bool CrashHookStops(CrashPoint point, const std::filesystem::path& target);

// Puts the folder fresh in the place of target in one step: the two are exchanged atomically
// (renameat2 RENAME_EXCHANGE), so fresh then names the old folder, which the caller removes.
// Where the file system refuses the exchange, target is renamed to oldAside and fresh into
// place (and back on failure). A missing target is a plain rename. The parent is flushed.
// Stopped: a crash hook ended the swap; the caller must do nothing more, as after a kill.
enum class FolderSwap { Failed, Exchanged, Renamed, Stopped };
FolderSwap SwapFolderIntoPlace(const std::filesystem::path& fresh, const std::filesystem::path& target,
                               const std::filesystem::path& oldAside);
// Flushes a folder's entries, so that renames in it survive a power loss. A file system that
// refuses to flush a folder (EINVAL, ENOTSUP/EOPNOTSUPP, EROFS: some network and FUSE mounts,
// a read-only mount) has nothing to flush there: that counts as flushed, and the notice (if
// one is set) is told once per folder. Any other error is a failure, with errno the error of
// the call that failed.
bool SyncFolder(const std::filesystem::path& folder);
// Told the first time a folder's flush is refused as above, with the system's reason.
// Returns the previous notice; setting one starts the once-per-folder count afresh.
using FolderSyncNotice = std::function<void(const std::filesystem::path& folder, const std::string& reason)>;
FolderSyncNotice SetFolderSyncNotice(FolderSyncNotice notice);
// Tests: refuse the exchange as a file system without it would.
void SetFolderExchangeRefusedForTesting(bool refused);
// Tests: refuse the lock of a file aside as a file system without locks would, and the flush
// of a folder as a failing disk would (EIO), or with the given error (0: no error injected).
void SetAsideLockRefusedForTesting(bool refused);
void SetFolderSyncRefusedForTesting(bool refused);
void SetFolderSyncErrorForTesting(int error);

// The files aside that atomic writes noted and that no running write holds, wherever they
// are: each is removed and its note dropped. A note whose file is gone from its folder, or
// names no file aside, is dropped; one that a running write holds stays, and so does one whose
// file's folder is not there (moved away, or on a drive not mounted) until the folder is back.
// A file that no note names is never touched. The notes are kept in "pgx-platform/aside-notes"
// under the local application data. Returns how many files went.
int RemoveNotedInterruptedWrites();
// Files aside in one of our own folders that writes from before the notes left: every
// unlocked regular file ".<name>.XXXXXX" there. Only for folders that hold nothing but our
// own files. A file that a running write still holds is kept. Returns how many went.
int RemoveInterruptedWrites(const std::filesystem::path& folder);
// The same for the platform's own store folder (registry store, protection key).
int RemoveInterruptedStoreWrites();

// --- Random, system ---------------------------------------------------------------------
// Cryptographically secure random bytes (getrandom). False when the system gives none.
bool RandomBytes(void* out, std::size_t n);
// "Linux <release>" style text of the running system.
std::string SystemVersion();

// --- Pauses --------------------------------------------------------------------------------
// Pauses the calling thread for ms milliseconds (nothing for 0 or less) with the sleeper in
// use: by default the thread sleeps in real time.
void SleepMs(int64_t ms);
// The sleeper SleepMs uses; an empty one restores the real-time sleep. Returns the previous
// one. A host that keeps its own clock (headless-host --virtual-clock) lets pauses pass at once.
using Sleeper = std::function<void(int64_t ms)>;
Sleeper SetSleeper(Sleeper sleeper);

// --- Opening URLs and files ---------------------------------------------------------------
// Opens an http or https URL in the user's browser (xdg-open with an argument vector, no
// shell). Anything else is refused with false. Tests and the headless host replace the opener.
bool OpenURL(const std::string& url);
// Hands a file to the program the desktop associates with it (used for installers, PDFs).
bool OpenFile(const std::filesystem::path& p);
// The opener that OpenURL and OpenFile use; kind is "url" or "file". Returns the previous one.
using Opener = std::function<bool(const std::string& kind, const std::string& target)>;
Opener SetOpener(Opener opener);

// --- Registry (per-user store) ------------------------------------------------------------
// A per-user store file (mode 0600, written atomically) of named values under key paths
// such as "Software\\Tolva\\Plansmith". Values are bytes.
bool RegistryGet(const std::string& keyPath, const std::string& name, std::string& value);
bool RegistrySet(const std::string& keyPath, const std::string& name, std::string_view value);
bool RegistryDelete(const std::string& keyPath, const std::string& name);

// --- Data protection ------------------------------------------------------------------------
// Protects a small secret for the current user (AES-256-GCM with a per-user random key kept
// in a 0600 file). Unprotect fails on anything that was not protected by this user's key.
bool ProtectData(std::string_view plain, std::string& sealed);
bool UnprotectData(std::string_view sealed, std::string& plain);

// --- Zip (libzip) --------------------------------------------------------------------------
// Unpacks every entry of the archive below folder. Entries that would land outside the
// folder (absolute paths, "..") are refused and fail the whole unzip. err gets a text.
bool UnzipToFolder(const std::filesystem::path& zip, const std::filesystem::path& folder, std::string* err);
// What one archive may unpack to: the number of entries and the bytes of all entries together
// (as the archive declares them, checked before anything is written, and as they are read).
struct UnzipLimits {
    std::uint64_t maxEntries = 100000;
    std::uint64_t maxTotalBytes = 2ULL * 1024 * 1024 * 1024;
};
bool UnzipToFolder(const std::filesystem::path& zip, const std::filesystem::path& folder, std::string* err,
                   const UnzipLimits& limits);
// Packs the folder (its own name as the top entry) into a new archive.
bool ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& zip, std::string* err);

}  // namespace platform
