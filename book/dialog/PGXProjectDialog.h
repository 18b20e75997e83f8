// The project dialog ('VIEW' 4900): its controller (lists, readers and setters of the product
// drop-downs, validation, closing) and its observer, whose Update is the dialog's one
// dispatcher: every widget change goes through the route table to one handler.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shared/dialogs/PGXProjectDialogObserverBase.h"
#include "book/data/BookItem.h"
#include "book/dialog/PGXProjectPrices.h"
#include "host/Dialogs.h"
#include "host/TreeViews.h"
#include "shared/dialogs/PGXDialogHelpers.h"
#include "shared/dialogs/PGXDialogRoutes.h"

class IPGXBookData;
class PGXBooksTreeViewAdapter;
class ProjectManager;
enum class PGXUploadOutcome;  // shared/service/PGXUploadProgress.h

// Widget IDs of the project dialog (the plug-in's prefix plus an offset).
namespace pgxdlg {
inline constexpr uint32 kPrefix = 0x16F100;
inline constexpr uint32 W(uint32 offset) { return kPrefix + offset; }
inline constexpr uint32 kHelp = W(0x1B), kTree = W(0x38), kDetailsGroup = W(0x3D), kTitle = W(0x41),
                        kDocumentGroup = W(0x4D), kPagesDocText = W(0x4F), kCoverDocText = W(0x51),
                        kReplacePages = W(0x55), kLinkPages = W(0x56), kReplaceCover = W(0x57),
                        kLinkCover = W(0x58), kCreatePages = W(0x59), kCreateCover = W(0x5A), kAdd = W(0x5C),
                        kRemove = W(0x5D), kOrderGroup = W(0x5F), kUpload = W(0x65), kLogOut = W(0x6A),
                        kLogIn = W(0x6B), kLogInStatus = W(0x6C), kOpenPages = W(0x6D), kOpenCover = W(0x6E),
                        kAuthor = W(0x6F), kSize = W(0x71), kPaper = W(0x72), kCover = W(0x73),
                        kPageCount = W(0x74), kPageCountHint = W(0x78), kLogoLabel = W(0x7E), kLogo = W(0x7F),
                        kCurrency = W(0x84), kQuantity = W(0x86), kISBNHelp = W(0x8C), kISBN = W(0x8D),
                        kISBNLabel = W(0x8E), kInfoText = W(0x98);
// Kinds of the product name tables.
inline constexpr uint32 kCoverKind = 0, kSizeKind = 1, kPaperKind = 2;
// The page count of a box that holds no number.
inline constexpr int32 kNoPageCount = 2147483647;
// The page count a text stands for: the whole text must be a decimal number (an optional sign,
// digits, surrounding blanks); anything else is kNoPageCount.
int32 PageCountFromText(const std::string& text);
// The plug-in's translatable string key of the name.
inline PMString Key(const std::string& name) { return pgx::TranslatableKey(kPrefix, name); }
}  // namespace pgxdlg

class PGXProjectDialogController : public CDialogController {
public:
    explicit PGXProjectDialogController(IPMUnknown* boss) : CDialogController(boss) {}

    void InitializeDialogFields(IActiveContext* context) override;
    WidgetID ValidateDialogFields(IActiveContext* context) override;
    void ApplyDialogFields(IActiveContext* context, const WidgetID& widgetId) override;
    void ClosingDialog() override;

    // Selects the project of the remembered title or of the front document (with notification).
    static void AutoSelectTreeViewNode(IDialogController* controller);

    void GetDropDownSelections(int32& size, int32& paper, int32& pageCount, int32& cover);
    void GetDropDownSettings(PMString& size, PMString& paper, int32& pageCount, PMString& cover);
    std::string GetISBNSetting();
    std::string GetLogoPageTypeSetting();
    void SetISBNDropDownBySetting(std::string setting);
    void SetLogoPageTypeDropDownBySetting(std::string setting);
    void EnableISBNDropDown();
    void EnableISBNDropDownExceptNone();
    void EnableLogoPageTypeDropDown(const std::vector<uint32>* keepUnavailable);
    void DisableLogoPageTypeDropDown();

    // The page-count box +0x74 when refused (message: a translation key, possibly empty), else 0.
    WidgetID ValidatePageCountControl(WidgetID& widget, PMString& message, bool hints);
    // The author box +0x6F when refused, else 0.
    WidgetID ValidateAuthorText(WidgetID& widget);
    void ShowInfoMessageText();

    // The observer reaches the texts through the controller.
    using CDialogController::GetTextControlData;
    using CDialogController::SetTextControlData;

    // Whether the validation switch that ValidateDialogFields reads is on (the host supplies
    // none; tests turn it on).
    static void SetValidateOnApplyForTesting(bool on);

    // --- Prices (the state is fPrices) ----------------------------------------------------
    void SetPriceLocalesDropDownToLocaleNames();
    // storedQuantity: the selected project's quantity, shown when the list is refilled.
    int32 SetPriceQuantityDiscountsDropDown(const std::string& currency, const std::string& bookKind,
                                            int32 storedQuantity = -1);
    void SetPriceText(const std::string& currency, const std::string& bookKind);
    // Stores the currency the drop-down shows as the user's choice.
    void StoreChosenCurrency();
    // Shows a loaded project's quantity in the quantity list (without notification).
    void ShowQuantity(const std::string& currency, const std::string& bookKind, uint32 quantity);
    std::string GetCurrencyLocaleByIndex(int32 index) const;
    int32 GetVolumePriceIndexByQuantity(const std::string& currency, const std::string& bookKind,
                                        uint32 quantity) const;
    int32 GetVolumePriceQuantityByIndex(const std::string& currency, const std::string& bookKind,
                                        uint32 index) const;

private:
    PGXPriceSelections GetPriceSelections();
    PGXProjectPrices fPrices;
};

// The rules of the author text (also used on upload): false when refused.
bool PGXAuthorTextAllowed(const std::string& utf8);

class PGXProjectDialogObserver : public pgx::ProjectDialogObserverBase {
public:
    explicit PGXProjectDialogObserver(IPMUnknown* boss);
    void AutoAttach() override;
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;

    // --- The route table ----------------------------------------------------------------
    using Pending = pgx::RoutePending;
    using TextGuard = pgx::RouteTextGuard;
    using Route = pgx::DialogRoute<PGXProjectDialogObserver>;
    using Action = Route::Action;
    static const std::vector<Route>& Routes();
    // The route a change takes; nullptr when none.
    static const Route* FindRoute(uint32 widget, uint32 message) {
        return pgx::FindDialogRoute(Routes(), widget, message);
    }

    // --- Project list -------------------------------------------------------------------
    int32 GetSelectedProjectIndex();
    PMString HandleListAddButton(const PMString* title);
    void HandleListRemoveButton();
    int32 HandleListSelectionChange();
    bool IsStandardSizeCode(BookItem* item, ProjectManager* manager);
    int32 GetSelectedBookItemCopy(BookItem& out);
    // The selected project's pages and cover documents as host files; a flag is true only when
    // its record names a file that exists. 0, or 1 when no project is selected.
    int32 GetSelectedProjectIDFiles(IDFile& pages, bool& pagesExists, IDFile& cover, bool& coverExists);
    // The same in the script engine's form (empty for a document that does not exist).
    int32 GetSelectedProjectURIFilePaths(std::string& pagesURI, bool& pagesExists, std::string& coverURI,
                                         bool& coverExists);

    // --- Product settings ---------------------------------------------------------------
    bool HandleTitleChanged();
    bool HandleAuthorChanged();
    bool HandlePageCountChanged(bool validate);
    void HandlePageSizeChanged();
    void HandlePaperTypeChanged();
    void HandleCoverTypeChanged();
    void HandleISBNChanged();
    void HandleLogoPageTypeChanged();
    void ModifyListItem(const std::string& title);
    bool IsTrade();
    void ShowPageCountAdjustmentHint();
    int32 GetMinPageCountForSettings(int32& min, int32& max, int32& step, int32& current);

    // --- Prices -------------------------------------------------------------------------
    void UpdatePriceDisplay();
    void HandleCurrencyLocaleChanged();
    void HandleQuantityChanged();
    void SetQuantityDropDown(uint32 quantity);
    void GetSelectedCurrencyCode(std::string& code);
    void GetSelectedBookType(std::string& kind);
    int32 GetDiscountedPriceIndex(uint32 quantity);
    int32 GetQuantityForIndex(uint32 index);

    // --- Spine width and cover bounds scripts ---------------------------------------------
    // -1, -1, -1.0 unless the spine width script answered all three.
    void GetSpinePageRange(int32 pageCount, int32& minPages, int32& maxPages, double& spineWidth);
    // A new page count of a project with a cover document: inside the spine range of the old
    // count, or taken unchecked (once told) when the spine width script gives no range.
    bool SpinePageCountAccepted(const std::string& oldText, const std::string& newText);
    int32 SetCoverSizeScriptArgs();

    // --- Control states -----------------------------------------------------------------
    void DisableAllControls();
    void EnableDetailsGroupControls(bool enable);
    void EnableDocumentGroupControls(BookItem* item, bool enable);
    void EnableOrderGroupControls(bool enablePrices, bool enableUpload);
    void EnableDetailsAndDocumentGroups(BookItem* item, bool enable, bool enableUpload);
    void UpdateControlsEnableSettings();
    void SetLogInStatusText();
    void SetProjectDialogShown(bool shown);

    // --- Templates ----------------------------------------------------------------------
    void HandleCreatePagesTemplateButton(bool fromResize);
    void HandleCreateCoverTemplateButton(bool fromResize);
    // The template's full path; empty on failure or cancel. outFile (when given) receives the
    // file the template was to be saved as, also when a later step failed.
    void BuildPagesTemplateForSelectedProject(PMString& path, const PMString& title, bool hidden, IDFile* outFile);
    void BuildCoverTemplateForSelectedProject(PMString& path, const PMString& title, bool hidden, IDFile* outFile);
    void BuildTemplate(PMString& path, const PMString& title, bool hidden, IDFile* outFile);
    int32 CreateBuildTemplateScriptData(const IDFile& saveFile, std::string& text, bool hidden);
    void SetPagesPanelState(const PMString& path);
    void SetCoverPanelState(const PMString& path);

    // --- Linking and the resize script --------------------------------------------------
    // What the quick preflight of a document found.
    struct QuickPreflightFindings {
        bool resizePages = false, resizePagesLargeDiff = false;
        bool resizeCover = false, resizeCoverLargeDiff = false;
        bool spineAreaInTemplateInvalid = false;
        bool hasISBNPlaceholder = false;
        int32 gutPageCount = 0;
        // "Tolva_scriptResult" came back empty; when false every other finding is unset.
        bool passed = false;
    };
    // 0 when the quick preflight ran (its verdict is in "Tolva_scriptResult"), 1 otherwise.
    using QuickPreflightFn = std::function<int32(const std::string& target, const IDFile& document,
                                                 QuickPreflightFindings& findings)>;
    // Tests put findings in place of the script run ("scromni.jsx" in its quick form); nullptr
    // puts the script back. Answers the function replaced.
    static QuickPreflightFn SetQuickPreflight(QuickPreflightFn fn);
    int32 DoQuickPreflight(const std::string& target, QuickPreflightFindings& findings, const IDFile& document);
    // Open the project's pages or cover document and fit it to the product as the quick
    // preflight asks. Open mode (the open buttons) passes no flag; upload mode (the upload
    // button) learns through keepGoing whether the upload may go on.
    void DoQuickPreflightPages(bool uploadMode, bool* keepGoing);
    void DoQuickPreflightCover(bool uploadMode, bool* keepGoing);
    // The header of "scromni.jsx". A quick run (target "pages" or "cover") hands over
    // fileToBeLinked and no PDF paths; a full run (empty target) chooses the two PDF files
    // (their URLs into the two outputs).
    int32 CreatePreflightScriptData(std::string* text, std::string* pagesPDFURL, std::string* coverPDFURL,
                                    const std::string& target, const IDFile* fileToBeLinked);
    // The ISBN drop-down's setting is not "none".
    bool IsISBNChosen();
    void HandlePagesLinkROButton();
    void HandleCoverLinkROButton();
    int32 RunResizeScript(const std::string& runMode, const std::string& targetType, const IDFile* document,
                          bool resizeCreateNewTempl, bool resizeSpineInTemplate);
    // Tests put a stand-in in place of the resize script run (it answers as the script would);
    // nullptr puts the script back. Answers the function replaced.
    using ResizeScriptFn = std::function<int32(const std::string& runMode, const std::string& targetType,
                                               const IDFile* document, bool resizeCreateNewTempl,
                                               bool resizeSpineInTemplate)>;
    static ResizeScriptFn SetResizeScriptForTesting(ResizeScriptFn fn);
    int32 CreateResizeScriptData(std::string& text, const std::string& runMode, const std::string& targetType,
                                 bool resizeCreateNewTempl, bool resizeSpineInTemplate, const IDFile* document,
                                 const IDFile* templateFile);
    // The cover-bounds script ran for the selected project: its three size answers belong to
    // it until the end of the current operation.
    void NoteCoverBoundsForSelectedProject();

    // --- The upload road ------------------------------------------------------------------
    // The upload button: commit, preset, project check, quick preflights, the ISBN question,
    // then DoPreflightAndUpload; a usage event at every outcome it sees.
    void HandleUploadButtonClicked();
    // True when the project may be uploaded; false after the alert that says why.
    bool CheckProjectSettingsForUpload();
    // The full preflight with the PDF export, the proof and the upload step. 0 when the upload
    // step returned 0 (outcome, when given, tells how it ended), 1 at every stop. Sizes are
    // of the files as uploaded.
    int32 DoPreflightAndUpload(std::string pagesDocPath, std::string coverDocPath, uint64* pagesPDFSize,
                               uint64* coverPDFSize, std::string* pagesPDFPath, std::string* coverPDFPath,
                               const std::string& projectID, PGXUploadOutcome* outcome = nullptr);
    // Log-in, new book and the upload driver. 0 when the driver returned 0, 1 otherwise.
    int32 DoUploadBookFiles(std::string pagesPDFPath, std::string coverPDFPath, BookItem* record,
                            PGXUploadOutcome* outcome = nullptr);
    // The log-in dialog until the user is logged in, gives up, or six tries were refused.
    void DoLogIn();
    std::string GetLogoPageTypeText();
    void SetPageCountText(const std::string& text);
    // The codes of the drop-downs and the page count of the box.
    void GetBookSettingsForUpload(std::string& size, std::string& paper, std::string& cover, int32& pageCount);
    // Takes the drop-downs' settings into the session's current book settings, with the
    // template kind (0 none, 1 the preflight's), and reads back their codes (sizeName: the size
    // as the drop-down names it); false without the session's data or the controller.
    bool TakeCurrentBookSettings(uint32 kind, PMString& sizeName, std::string& size, std::string& paper,
                                 std::string& cover, int32& pageCount);
    // The usage event of the road (sent only while usage events are on).
    static void SendRoadEvent(const char* name, const std::vector<std::pair<std::string, std::string>>& data);

private:
    void LinkDocument(bool pages);
    std::string SelectedProjectKey();
    std::string fCoverBoundsProject;
    using TreeAccess = pgx::ProjectTree<PGXBooksTreeViewAdapter, ProjectManager>;
    bool Tree(TreeAccess& out);
    BookItem* SelectedRecord(ProjectManager** manager = nullptr, int32* index = nullptr);
    // Applies change to the selected record and saves "Projects.xml"; when the save fails the
    // record is put back as it was (and false returned).
    bool CommitRecord(const char* what, void (*change)(BookItem&, const std::string&), const std::string& value);
    IPGXBookData* BookData();
    pgx::IPGXSessionData* SessionData() override;
    class PGXProjectDialogController* Controller();
    bool CommitEdits();
    // True when the selected record is the one whose values the widgets show: edits are
    // committed into that record only.
    bool LoadedRecordSelected();
    void OnSessionClosing() override;
    void PrepareRoute(pgx::DialogRouteContext& context) override;
    void SelectNode(const PMString& key);

    void InitControlWidgetIDList();
    void InitWidgetState();

    // Drop-down helpers
    bool GetTypeCodeFromDropDown(WideString& code, uint32 kind, uint32 widget);
    std::string DropDownCode(uint32 kind, uint32 widget);
    void SetDropDownByTypeCode(const std::string& code, uint32 kind, uint32 widget);
    void SetDropDownItemsEnabled(uint32 widget, const std::vector<uint64>& indexes, int32 offset);
    void SelectEntry(uint32 widget, int32 index, bool notify);
    int32 SelectedEntry(uint32 widget);
    void SetLogoPageTypeDropDownItems();
    void SetText(uint32 widget, const std::string& utf8);
    std::string GetText(uint32 widget);
    // The title box's text as the title is taken from it (pgx::TitleFromTitleBox), UTF-8.
    std::string GetTitleText();

    // Route actions
    void OnOK() {}
    void OnCancel();
    void OnTreeSelection() { HandleListSelectionChange(); }
    void OnSize();
    void OnPaper() { HandlePaperTypeChanged(); }
    void OnCover() { HandleCoverTypeChanged(); }
    void OnPageCount() { HandlePageCountChanged(true); }
    void OnTitle() { HandleTitleChanged(); }
    void OnAuthor() { HandleAuthorChanged(); }
    void OnISBN() { HandleISBNChanged(); }
    void OnLogo() { HandleLogoPageTypeChanged(); }
    void OnCurrency() { HandleCurrencyLocaleChanged(); }
    void OnQuantity() { HandleQuantityChanged(); }
    void OnAdd() { HandleListAddButton(nullptr); }
    void OnRemove() { HandleListRemoveButton(); }
    void OnHelp();
    void OnISBNHelp();
    void OnLogOut();
    void OnLogIn();
    void OnUpload() { HandleUploadButtonClicked(); }
    void OnCreatePages() { HandleCreatePagesTemplateButton(false); }
    void OnCreateCover() { HandleCreateCoverTemplateButton(false); }
    void OnReplacePages();
    void OnReplaceCover();
    void OnLinkPages() { HandlePagesLinkROButton(); }
    void OnLinkCover() { HandleCoverLinkROButton(); }
    void OnOpenPages();
    void OnOpenCover();
    // The first steps of opening a project document: true with the open document's file when
    // the routine goes on; false when it ends here (keepGoing says how).
    bool OpenProjectDocument(bool pages, bool uploadMode, IDFile& file, bool& keepGoing);
    int32 RunQuickPreflightScript(const std::string& target, const IDFile& document);
    // The proposed name of an interactive template: the title box text made safe for a file
    // name, then the template title, then ".indd".
    PMString ProposedTemplateName(const PMString& title);

    int32 fLastSizeIndex = 0;
    int32 fLastPaperIndex = 0;
    std::vector<uint32> fControlWidgetIDs;
    std::string fVisibleTitle;
    std::string fTitleSuffix;
    // The stored title of the record last loaded into the widgets; empty when none is.
    std::string fLoadedTitle;
    bool fSelectionChanging = false;
    bool fSuppressListReload = false;
    bool fQuietRemoval = false;
    bool fValidating = false;
    bool fClosing = false;
    // The user was told once that a page count was taken without the spine check.
    bool fSpineCheckSkipTold = false;
};
