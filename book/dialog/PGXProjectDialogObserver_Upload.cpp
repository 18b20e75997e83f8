// The upload button and the upload step: from the selected project to a book on the print
// service. The button commits the pending edits, checks the project, runs the quick
// preflights and the ISBN question and hands over to the full preflight; the upload step logs
// the user in, asks the service for a new book and runs the upload driver.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "book/data/IPGXBookData.h"
#include "book/data/ProjectManager.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/service/PGXBookLogIn.h"
#include "book/service/PGXUploader.h"
#include "host/FileUtils.h"
#include "shared/service/PGXUploadProgress.h"

using namespace pgxdlg;

namespace {

// Wraps a path in double quotes for log lines, so an empty or blank path still shows in the log.
std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Strips leading and trailing whitespace; the unsigned char cast keeps std::isspace defined for
// bytes above 127. For "  ab ", b points at 'a' and e just past 'b', giving "ab"; for an all-blank
// string b lies past e and the result is empty.
std::string Trimmed(const std::string& s) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(s.begin(), s.end(), blank);
    auto e = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    return b < e ? std::string(b, e) : std::string();
}

// True only for an existing regular file. An empty path, a directory or a filesystem error, which
// is reported through ec instead of thrown, all give false.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The four ids of a new book joined by BEL; a run of BEL characters is one separator.
std::vector<std::string> SplitAtBEL(const std::string& text) {
    // For "a\x07b\x07\x07c\x07d" the fields are a, b, c and d. A leading BEL gives an empty first
    // field and a trailing BEL an empty last field.
    std::vector<std::string> fields;
    std::string field;
    bool inRun = false;
    for (char c : text) {
        if (c == '\x07') {
            if (!inRun) fields.push_back(std::move(field));
            field.clear();
            inRun = true;
        } else {
            field += c;
            inRun = false;
        }
    }
    fields.push_back(std::move(field));
    return fields;
}

}  // namespace

// --- The upload button ----------------------------------------------------------------------------

void PGXProjectDialogObserver::HandleUploadButtonClicked() {
    // The body runs in a lambda so that every early return still reaches the status-text refresh
    // and the dialog-shown reset below it.
    [&] {
        // Pending title, author and page-count edits are committed only when no validation,
        // selection change or close is under way and a project is selected. fValidating keeps the
        // commits from re-entering this path, and && stops at the first commit that fails.
        if (!fValidating && !fSelectionChanging && !fClosing && GetSelectedProjectIndex() >= 0) {
            fValidating = true;
            const bool ok = HandleTitleChanged() && HandleAuthorChanged() && HandlePageCountChanged(true);
            fValidating = false;
            if (!ok) return;
        }
        GiveTreeTheFocus();
        // A failed preset install or update stops the upload before any project check.
        if (PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary() != 0) {
            LogMessage(
                "PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary() failed in "
                "PGXProjectDialogObserver::HandleUploadButtonClicked()");
            return;
        }
        // The selection and its record are read after the commits and the focus change.
        if (GetSelectedProjectIndex() < 0) return;
        BookItem* record = SelectedRecord();
        if (!record) return;
        const std::string projectID = record->GetProjectID();
        // CheckProjectSettingsForUpload alerts the user itself when a check fails.
        if (!CheckProjectSettingsForUpload()) return;
        IPGXBookData* bookData = BookData();
        if (!bookData) return;
        bookData->SetProjectDialogState(false);

        bool go = true;
        // Each quick preflight may clear go; the first one that clears it stops the upload and
        // sends its own road event.
        DoQuickPreflightPages(true, &go);
        if (!go) {
            SendRoadEvent("quickPreflightPagesFailed",
                          {{"projectID", projectID},
                           {"result", "Upload stopped by quick preflight of pages."},
                           {"reason", "Pages ID file missing, document configuration problems, etc."}});
            return;
        }
        go = true;
        DoQuickPreflightCover(true, &go);
        if (!go) {
            SendRoadEvent("quickPreflightCoverFailed",
                          {{"projectID", projectID},
                           {"result", "Upload stopped by quick preflight of cover."},
                           {"reason", "Cover ID file missing, document configuration problems, etc."}});
            return;
        }
        // With an ISBN chosen, the user must confirm it with answer 0; any other answer cancels
        // the upload and is recorded.
        if (IsISBNChosen() && PGXDialogs::DoConfirmAddingISBNAlert() != 0) {
            SendRoadEvent("userCancelledUpload",
                          {{"projectID", projectID}, {"reason", "User unhappy with ISBN settings."}});
            return;
        }
        // The quick preflights may have replaced a document: the record is read again.
        record = SelectedRecord();
        if (!record) return;
        const std::string pagesDoc = record->GetINDDPagesFilePath(),
                          coverDoc = record->GetINDDCoverFilePath();
        // The product the full preflight checks and uploads: the dialog's, taken again as the
        // preflight's settings. A resize phase of the quick preflight (the cover's ISBN area,
        // which the user may leave out and go on) stores its own settings without a template
        // kind, which would read as no product at all. Without the dialog nothing is known and
        // the fields stay empty.
        PMString sizeName;
        std::string size, paper, cover;
        int32 pages = 0;
        // The drop-downs are stored as kind 1, and size, paper, cover and pages come back as the
        // stored codes used in the success event.
        TakeCurrentBookSettings(1, sizeName, size, paper, cover, pages);
        const bool wasShown = bookData->GetProjectDialogState();
        bookData->SetProjectDialogState(false);
        uint64 pagesSize = 0, coverSize = 0;
        std::string pagesPDF, coverPDF;
        PGXUploadOutcome outcome = PGXUploadOutcome::kFailed;
        // DoPreflightAndUpload fills the PDF paths, their sizes and the outcome that the success
        // event reports.
        const int32 result = DoPreflightAndUpload(pagesDoc, coverDoc, &pagesSize, &coverSize, &pagesPDF,
                                                  &coverPDF, projectID, &outcome);
        // A transfer the user stopped put nothing on the service: no success is recorded.
        if (result == 0 && outcome != PGXUploadOutcome::kCancelled && outcome != PGXUploadOutcome::kFailed) {
            // The logo page setting is read only while the controller exists; otherwise the field
            // is empty.
            SendRoadEvent("uploadSuccess",
                          {{"projectID", projectID},
                           {"trimSize", size},
                           {"paperType", paper},
                           {"coverType", cover},
                           {"pageCount", std::to_string(pages)},
                           {"logoPageSetting", Controller() ? GetLogoPageTypeText() : std::string()},
                           {"pagesINDDFilepath", pagesDoc},
                           {"pagesPDFFilepath", pagesPDF},
                           {"pagesPDFFileSize_MB", std::to_string(pagesSize)},
                           {"coverINDDFilepath", coverDoc},
                           {"coverPDFFilepath", coverPDF},
                           {"coverPDFFileSize_MB", std::to_string(coverSize)}});
        }
        // Puts back the project dialog state read before the preflight and upload.
        bookData->SetProjectDialogState(wasShown);
    }();
    // Runs after every path through the lambda, early returns included.
    SetLogInStatusText();
    SetProjectDialogShown(true);
}

// Returns true only when title and author are non-blank, the author text passes the controller's
// rules, the page count validates and both document files exist. Each failure alerts once, except
// the page-count check, which returns without an alert of its own here.
bool PGXProjectDialogObserver::CheckProjectSettingsForUpload() {
    PGXProjectDialogController* controller = Controller();
    IPGXBookData* bookData = BookData();
    if (!controller || !bookData) return false;
    if (Trimmed(GetTitleText()).empty()) {
        PGXDialogs::DoCantUploadWithoutTitleAlert();
        return false;
    }
    if (Trimmed(GetText(kAuthor)).empty()) {
        PGXDialogs::DoCantUploadWithoutAuthorAlert();
        return false;
    }
    WidgetID widget;
    if (controller->ValidateAuthorText(widget) != WidgetID(0)) {
        PGXDialogs::DoAuthorTextRestrictionsAlert();
        return false;
    }
    PMString size, paper, cover;
    int32 count = 0;
    controller->GetDropDownSettings(size, paper, count, cover);
    // The drop-downs are stored as pages settings (kind 2) before the page count is validated.
    bookData->SetCurrentBookSettings(2, size, paper, cover, count);
    PMString message;
    if (controller->ValidatePageCountControl(widget, message, true) != WidgetID(0)) return false;
    BookItem* record = SelectedRecord();
    if (!record) return false;
    const std::string pages = record->GetINDDPagesFilePath(), coverPath = record->GetINDDCoverFilePath();
    // Pages and cover found passes. With the pages found, an empty cover path means the cover was
    // never created, while a cover path that is not a file means it cannot be found. Missing pages
    // are judged the same way by the pages path.
    const bool pagesThere = FileExists(pages), coverThere = FileExists(coverPath);
    if (pagesThere && coverThere) return true;
    if (pagesThere) {
        if (coverPath.empty())
            PGXDialogs::DoPagesCoverFilesNotCreatedAlert();
        else
            PGXDialogs::DoCannotFindCoverINDDFileAlert();
        return false;
    }
    if (pages.empty())
        PGXDialogs::DoPagesCoverFilesNotCreatedAlert();
    else
        PGXDialogs::DoCannotFindPagesINDDFileAlert();
    return false;
}

// --- The upload step ------------------------------------------------------------------------------

int32 PGXProjectDialogObserver::DoUploadBookFiles(std::string pagesPDFPath, std::string coverPDFPath,
                                                  BookItem* record, PGXUploadOutcome* outcome) {
    // The outcome starts as failed so that every early return reports a failure.
    if (outcome) *outcome = PGXUploadOutcome::kFailed;
    // Failure events carry the record's project id component; a null record gives an empty id.
    const std::string eventProjectID = record ? record->GetProjectIDComponent() : std::string();
    auto failEvent = [&](const char* result, const char* reason) {
        SendRoadEvent("uploadFail", {{"projectID", eventProjectID}, {"result", result}, {"reason", reason}});
    };
    // A missing file is never uploaded as absent: nothing is asked of the service then.
    const bool pagesThere = FileExists(pagesPDFPath), coverThere = FileExists(coverPDFPath);
    if (!pagesThere) LogMessage("The guts PDF file does not exist: " + Quoted(pagesPDFPath));
    if (!coverThere) LogMessage("The cover PDF file does not exist: " + Quoted(coverPDFPath));
    if (!pagesThere || !coverThere) {
        PGXDialogs::DoUploadFailedAlert();
        failEvent("A PDF file to upload is missing.", "Print book upload failed.");
        return 1;
    }
    IPGXBookData* bookData = BookData();
    if (!bookData) return 1;
    if (bookData->GetSessionID().empty()) {
        bool loggedIn = false;
        // With no session, a remembered log-in is tried first and the interactive log-in after it.
        // Still having no session ends the upload without an alert.
        if (PGXDoRememberedLogIn(&loggedIn) != 0 || !loggedIn) DoLogIn();
    }
    const std::string sessionID = bookData->GetSessionID();
    if (sessionID.empty()) return 1;

    std::string size, paper, cover;
    int32 pages = 0;
    GetBookSettingsForUpload(size, paper, cover, pages);
    // Kind 0 stores the settings used for this upload.
    bookData->SetCurrentBookSettings(0, size, paper, cover, pages);
    std::string bookType = size;
    // The book type is the size code after its first '%'. A size "x%6x9" with cover "c" and paper
    // "p" gives book type "6x9" and product id "6x9-c-p", or "trade_6x9-c-p" for a trade book.
    if (const size_t pct = bookType.find('%'); pct != std::string::npos) bookType = bookType.substr(pct + 1);
    const std::string productID = (IsTrade() ? "trade_" : "") + bookType + "-" + cover + "-" + paper;

    PGXProjectDialogController* controller = Controller();
    if (!controller) return 1;
    const std::string title = GetTitleText(), author = GetText(kAuthor);
    const bool isbn = IsISBNChosen();
    // provideISBNs is set only for the "own" ISBN setting.
    const bool provideISBNs = controller->GetISBNSetting() == "own";
    const std::string logoSetting = controller->GetLogoPageTypeSetting();
    // Only "white" and "black" are sent as they are; every other logo setting is sent as "custom".
    const std::string logo = logoSetting == "white" || logoSetting == "black" ? logoSetting : "custom";

    const PGXServiceEnv env = PGXMakeBookServiceEnv();
    std::string newBook;
    {
        // This uploader lives only for the book request; the transfer below uses a second one.
        PGXUploader uploader(env);
        if (uploader.GetNewBookIDFromServerV2(sessionID, bookType, cover, paper, std::to_string(pages), title,
                                              author, logo, isbn, provideISBNs, newBook) != 0) {
            failEvent("Failed to get book ID from server.", "Print book upload failed.");
            PGXDialogs::DoCannotUploadDueToNoBookIDAlert();
            return 1;
        }
    }
    // An empty answer alerts the user without sending an uploadFail event.
    if (newBook.empty()) {
        PGXDialogs::DoCannotUploadDueToNoBookIDAlert();
        return 1;
    }
    const std::vector<std::string> ids = SplitAtBEL(newBook);
    // The answer must split into exactly four fields with a non-empty second one, which is the
    // book id used for the transfer.
    if (ids.size() != 4 || ids[1].empty()) {
        failEvent("Failed to get a book ID.", "Book upload failed.");
        PGXDialogs::DoCannotUploadDueToNoBookIDAlert();
        return 1;
    }
    PGXUploader uploader(env);
    PGXUploadOutcome ended = PGXUploadOutcome::kFailed;
    const int32 r = uploader.UploadBookFilesToServerV2(sessionID, ids[1], IDFile(coverPDFPath),
                                                       IDFile(pagesPDFPath), productID, record, &ended);
    // The caller receives the transfer's own outcome, whether or not the transfer succeeded.
    if (outcome) *outcome = ended;
    if (r == 0) return 0;
    // Files that could not be prepared were told with their reason: the network is not to blame.
    if (ended != PGXUploadOutcome::kNotPrepared) PGXDialogs::DoUploadFailedAlert();
    return 1;
}

// Stores the drop-downs, with sizeName keeping the size's name, as settings of the given kind,
// then reads them back. Size, paper and cover return as the stored codes, and pageCount is
// overwritten by the stored count. Returns false only when the data or the controller is missing,
// with the outputs left unset.
bool PGXProjectDialogObserver::TakeCurrentBookSettings(uint32 kind, PMString& sizeName, std::string& size,
                                                       std::string& paper, std::string& cover, int32& pageCount) {
    IPGXBookData* bookData = BookData();
    PGXProjectDialogController* controller = Controller();
    if (!bookData || !controller) return false;
    PMString paperName, coverName;
    controller->GetDropDownSettings(sizeName, paperName, pageCount, coverName);
    bookData->SetCurrentBookSettings(kind, sizeName, paperName, coverName, pageCount);
    uint32 stored = 0;
    bookData->GetCurrentBookSettings(stored, size, paper, cover, pageCount);
    return true;
}

// Runs the session log-in loop with a reset that clears the stored log-in info, message and last
// user name, and with the user-and-password log-in as the attempt. The status text is refreshed
// afterwards, whatever the result.
void PGXProjectDialogObserver::DoLogIn() {
    IPGXBookData* bookData = BookData();
    if (!bookData) return;
    RunSessionLogInLoop(
        [bookData] {
            bookData->ClearLogInInfo();
            bookData->ClearLogInMessage();
            bookData->ClearLastLogInUserName();
        },
        &PGXDoLogInWithUserPass);
    SetLogInStatusText();
}
