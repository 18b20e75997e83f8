// The log-in dialog (resource 'VIEW' 4800): user name, password, the log-in message, the
// remember check box and the forgot-password and sign-up links. It only collects the
// credentials into the session's log-in record; the log-in itself is PGXDoLogInWithUserPass.
#pragma once

#include <string>

#include "host/Dialogs.h"
#include "shared/Edition.h"
#include "shared/IPGXSessionData.h"
#include "host/Session.h"
#include "shared/login/PGXRememberedLogIn.h"

namespace pgx {

inline constexpr int32 kLogInDialogRsrcID = 4800;
inline constexpr uint32 kLogInUserNameOffset = 0x2F;
inline constexpr uint32 kLogInPasswordOffset = 0x30;
inline constexpr uint32 kLogInMessageOffset = 0x31;
inline constexpr uint32 kLogInRememberOffset = 0x32;
inline constexpr uint32 kLogInForgotPasswordOffset = 0x7B;
inline constexpr uint32 kLogInJoinTodayOffset = 0x7C;
// Longest user name or password the dialog takes (bytes of UTF-8).
inline constexpr size_t kLogInFieldMaxBytes = 2047;

// A page behind one of the links, read from the session's data (its interface Data): false when
// the session has no data or no address.
template <class Data, std::string (IPGXSessionData::*Get)() const>
bool SessionURL(std::string& url) {
    InterfacePtr<Data> data(GetExecutionContextSession(), UseDefaultIID());
    if (!data) return false;
    url = (static_cast<IPGXSessionData*>(data.get())->*Get)();
    return !url.empty();
}

struct LogInDialogEdition {
    const Edition& edition;
    // The edition's log-in services (record, preferences, secret store).
    const PGXLogInEdition& (*logIn)();
    // The pages behind the two links; nothing when the session has no data.
    bool (*forgotPasswordURL)(std::string& url);
    bool (*joinTodayURL)(std::string& url);
    bool (*openURL)(const std::string& url);
    void (*errorGettingHelpAlert)();
    void (*errorOpeningJoinTodayAlert)();
    // Whether a cancel also forgets the last refusal's message (the book plug-in's dialog);
    // otherwise a cancel only drops the pending flag.
    bool cancelClearsMessage = true;
};

class PGXLogInDialogController : public CDialogController {
public:
    PGXLogInDialogController(IPMUnknown* boss, const LogInDialogEdition& edition);
    void UserCancelled() override;
    void InitializeDialogFields(IActiveContext* context) override;
    WidgetID ValidateDialogFields(IActiveContext* context) override;
    void ApplyDialogFields(IActiveContext* context, const WidgetID& widgetId) override;
    void ClosingDialog() override {}

private:
    WidgetID Widget(uint32 offset) const { return WidgetID(fEd.edition.prefix + offset); }
    const LogInDialogEdition& fEd;
    PMString fUserName;
    PMString fPassword;
};

class PGXLogInDialogObserver : public CDialogObserver {
public:
    PGXLogInDialogObserver(IPMUnknown* boss, const LogInDialogEdition& edition);
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;
    void AutoAttach() override;
    void AutoDetach() override;

private:
    WidgetID Widget(uint32 offset) const { return WidgetID(fEd.edition.prefix + offset); }
    const LogInDialogEdition& fEd;
};

// Opens the edition's log-in dialog modally; true when it was shown (whatever the user did).
bool ShowLogInDialog(const Edition& edition);

}  // namespace pgx
