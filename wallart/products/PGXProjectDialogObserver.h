// The wall-art project dialog's observer: its Update is the dialog's one dispatcher (every
// widget change goes through the route table to one handler). Its members are spread over
//   PGXProjectDialogObserver.cpp            attaching, dispatch, project list, log-in, help
//   PGXProjectDialogObserver_Settings.cpp   product settings, price text, control states
//   PGXProjectDialogObserver_Templates.cpp  template building, linking and opening
//   PGXProjectDialogObserver_Upload.cpp     preflight, JPEG export and upload
#pragma once

#include <string>
#include <vector>

#include "shared/dialogs/PGXProjectDialogObserverBase.h"
#include "host/Dialogs.h"
#include "host/IDFile.h"
#include "host/PMString.h"
#include "host/TreeViews.h"
#include "shared/dialogs/PGXDialogHelpers.h"
#include "shared/dialogs/PGXDialogRoutes.h"

class IPGXBookData;
class PGXBooksTreeViewAdapter;
class PGXProjectDialogController;
class ProjectManager;
class WallArtItem;

// Widget IDs of the wall-art project dialog (the plug-in's prefix plus an offset).
namespace kvrndlg {
inline constexpr uint32 kPrefix = 0x184600;
inline constexpr uint32 W(uint32 offset) { return kPrefix + offset; }
inline constexpr uint32 kHelp = W(0x1B), kTree = W(0x38), kDetailsLabelA = W(0x3C), kDetailsGroup = W(0x3D),
                        kTitleLabel = W(0x40), kTitle = W(0x41), kProductLabel = W(0x42),
                        kMaterialLabel = W(0x43), kDocumentLabel = W(0x4E), kDocPathText = W(0x4F),
                        kDocumentGroup = W(0x54), kReplaceTemplate = W(0x55), kLinkDocument = W(0x56),
                        kCreateTemplate = W(0x59), kSizeCompanion = W(0x5B), kAdd = W(0x5C), kRemove = W(0x5D),
                        kOrderGroup = W(0x5F), kUploadLabel = W(0x60), kPriceLabel = W(0x63),
                        kPriceText = W(0x64), kUpload = W(0x65), kIncompleteHint = W(0x67), kLogOut = W(0x6A),
                        kLogIn = W(0x6B), kLogInStatus = W(0x6C), kOpenDocument = W(0x6D), kProductDD = W(0x71),
                        kMaterialDD = W(0x72), kSizeDD = W(0x73), kCurrencyDD = W(0x84), kFixedA = W(0x88),
                        kFixedB = W(0x89), kWallArtHelp = W(0x8C), kInfoText = W(0x98);
// The plug-in's translatable string key of the name.
inline PMString Key(const std::string& name) { return pgx::TranslatableKey(kPrefix, name); }
}  // namespace kvrndlg

class PGXProjectDialogObserver : public pgx::ProjectDialogObserverBase {
public:
    explicit PGXProjectDialogObserver(IPMUnknown* boss);
    ~PGXProjectDialogObserver() override = default;
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;

    // --- The route table ----------------------------------------------------------------
    using Route = pgx::DialogRoute<PGXProjectDialogObserver>;
    static const std::vector<Route>& Routes();
    // The route a change takes; nullptr when none.
    static const Route* FindRoute(uint32 widget, uint32 message) {
        return pgx::FindDialogRoute(Routes(), widget, message);
    }
    // The log-in with the credentials the log-in dialog left in the session (0 when the
    // service answered); the plug-in sets it at start. Without one no log-in can be made.
    using LogInFn = int32 (*)(std::string* message);
    static void SetLogInProcedure(LogInFn fn);

    // --- Events and the project list ------------------------------------------------------
    void InitWidgetState();
    void SetDropDownItemsEnabled(uint32 widget, const std::vector<int32>& positions, int32 offset);
    int32 GetSelectedProjectIndex();
    // The selected project inside the projects list (not a copy); item null when none.
    // 1 when the panel, the tree, its controller or the adapter is missing.
    int32 GetSelectedWallArtItemCopy(WallArtItem*& item);
    void HandleListAddButton();
    void HandleListRemoveButton();
    void HandleListSelectionChange();
    void HandleTitleChanged();
    void ModifyListItem(PMString title, std::string utf8Title);
    PMString GetTitleText();
    void SetTitleText(PMString title);
    void DoLogIn();
    void SetLogInStatusText();
    void HandleWallArtHelpButton();

    // --- Product settings, price text and control states ----------------------------------
    void HandleMaterialChanged();
    void HandleSizeChanged();
    void HandleCurrencyLocaleChanged();
    void HandleProductTypeChanged();
    void RefreshFromSelectedItem(WallArtItem* item);
    void SetTitleTextFromWallArtItem(WallArtItem* item);
    void SetDocumentPathText(WallArtItem* item);
    void SetProductDropDownByTypeCode(WallArtItem* item);
    void SetMaterialDropDownByTypeCode(WallArtItem* item);
    void SetSizeDropDownByTypeCode(WallArtItem* item);
    void UpdatePriceDisplay(WallArtItem* item);
    std::string GetSelectedCurrencyCode();
    void EnableFixedControls();
    void EnableDetailsGroupControlsFromWallArtItem(WallArtItem* item);
    void EnableDocumentGroupControlsFromWallArtItem(WallArtItem* item);
    void EnableOrderGroupControlsFromWallArtItem(WallArtItem* item);
    static bool IsWallArtItemReadyForTemplate(const WallArtItem* item);
    static bool IsWallArtItemReadyForUpload(const WallArtItem* item);
    void UpdateControlsEnableSettings();
    void UpdateControlsEnableSettingsForItem(WallArtItem* item);
    void SetPagesPanelState(PMString path);
    void SaveProjectsFromTree();

    // --- Template building, linking and opening -------------------------------------------
    void HandleCreatePagesTemplateButton(bool fromReplace);
    // The new template's path; empty when none was made (cancelled or failed).
    PMString BuildTemplateFromWallArtItem(WallArtItem* item);
    // 0 when the text was built, 1 otherwise (text left as it was).
    int CreateBuildTemplateScriptData(WallArtItem* item, const IDFile& chosenFile, std::string& text);
    // 0 when answered (in canLink), 1 when it could not be (canLink false).
    int CanLinkToFrontmostDoc(WallArtItem* item, bool& canLink);
    void HandlePagesLinkROButton();
    void HandleOpenDocButton(bool quiet);

    // --- Preflight, JPEG export and upload ------------------------------------------------
    int HandleUploadButtonClicked();
    int DoPreflightAndUpload(WallArtItem* item);
    int CreatePreflightScriptData(WallArtItem* item, std::string& text, IDFile& jpegFile, IDFile& xmlFile);
    // 0 uploaded; 2 the files could not be prepared (the user was told why); 1 any other failure.
    int DoUploadWallArtFiles(const IDFile& jpegFile, const IDFile& xmlFile, WallArtItem* item);

private:
    // --- Lookups ---------------------------------------------------------------------------
    using TreeAccess = pgx::ProjectTree<PGXBooksTreeViewAdapter, ProjectManager>;
    // False when the tree, its controller, its view manager, the adapter or the projects are missing.
    bool Tree(TreeAccess& out);
    IPGXBookData* BookData();
    pgx::IPGXSessionData* SessionData() override;
    PGXProjectDialogController* Controller();
    // The selected record and its index in the list; nullptr when none.
    WallArtItem* SelectedRecord(ProjectManager** manager = nullptr, int32* index = nullptr);
    // Stores a title still being typed before a handler's own work.
    void CommitTitle();
    // Applies change to the selected record and saves "Projects.xml"; when the save fails the
    // record is put back as it was (and false returned).
    bool CommitRecord(const char* what, void (*change)(WallArtItem&, const std::string&), const std::string& value);
    void SendOpenedLegacyEvent();
    void OnSessionClosing() override;

    // --- Route actions ---------------------------------------------------------------------
    void OnOK() {}
    void OnCancel();
    void OnTreeSelection() { HandleListSelectionChange(); }
    void OnUpload() { HandleUploadButtonClicked(); }
    void OnCreateTemplate() { HandleCreatePagesTemplateButton(false); }
    void OnMaterial() { HandleMaterialChanged(); }
    void OnProduct() {}
    void OnSize() { HandleSizeChanged(); }
    void OnCurrency() { HandleCurrencyLocaleChanged(); }
    void OnTitle() { HandleTitleChanged(); }
    void OnHelp();
    void OnLogOut();
    void OnLogIn() { DoLogIn(); }
    void OnAdd() { HandleListAddButton(); }
    void OnRemove() { HandleListRemoveButton(); }
    void OnReplaceTemplate();
    void OnOpenDocument();
    void OnLinkDocument() { HandlePagesLinkROButton(); }
    void OnWallArtHelp() { HandleWallArtHelpButton(); }

    // --- Fields ----------------------------------------------------------------------------
    bool fLoadingProject = false;
    bool fRemovingProject = false;
    bool fCommittingTitle = false;
    bool fDialogClosing = false;
    bool fUpdatingEnableSettings = false;
    bool fEnablingGroups = false;
    bool fModifyingListItem = false;
};
