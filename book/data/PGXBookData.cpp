#include "book/data/PGXBookData.h"

PGXBookData::PGXBookData(IPMUnknown* boss) : fBoss(boss) {}

PGXBookData::~PGXBookData() { PGXWipeString(fPassword); }

IPMUnknown* PGXBookData::QueryInterface(PMIID iid) const {
    if (fBoss) return fBoss->QueryInterface(iid);
    if (iid != IID_IPGXBOOKDATA) return nullptr;
    AddRef();
    return const_cast<PGXBookData*>(this);
}

void PGXBookData::AddRef() const {
    if (fBoss) {
        fBoss->AddRef();
    } else {
        ++fRefCount;
    }
}

void PGXBookData::Release() const {
    if (fBoss) {
        fBoss->Release();
    } else {
        --fRefCount;
    }
}

WideString PGXBookData::GetTestString() const { return WideString(std::u16string(u"Got it!")); }

void PGXWipeString(std::string& secret) {
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
    secret.clear();
    secret.shrink_to_fit();
}

// --- Log-in record ----------------------------------------------------------------------

void PGXBookData::GetLogInInfo(std::string& userName, std::string& password, std::string& sessionID,
                               bool& pending, bool& remember) const {
    userName = fUserName;
    password = fPassword;
    sessionID = fSessionID;
    pending = fLogInPending;
    remember = fRememberLogIn;
}

void PGXBookData::SetLogInCredentials(const std::string& userName, const std::string& password, bool remember) {
    fUserName = userName;
    PGXWipeString(fPassword);
    fPassword = password;
    fSessionID.clear();
    fRememberLogIn = remember;
    fLogInPending = true;
}

void PGXBookData::SetLogInSession(const std::string& userName, const std::string& sessionID) {
    fUserName = userName;
    fSessionID = sessionID;
    PGXWipeString(fPassword);
    fLogInPending = false;
    fRememberLogIn = false;
}

void PGXBookData::ClearLogInInfo() {
    fUserName.clear();
    PGXWipeString(fPassword);
    fSessionID.clear();
    fLogInPending = false;
    fRememberLogIn = false;
}

// The message of a refused log-in: the refused password is of no further use, so it goes.
void PGXBookData::SetLogInMessage(const std::string& message) {
    fLogInMessage = message;
    PGXWipeString(fPassword);
}

// --- Project dialog's active state ------------------------------------------------------

void PGXBookData::SetProjectDialogState(bool on) {
    IPMUnknown* dialog = GetProjectDialog();
    if (!dialog) return;
    InterfacePtr<IPGXDialogActiveState> state(dialog, UseDefaultIID());
    if (!state) return;
    if ((state->GetState() != 0) != on) state->SetState(on ? 5 : 0, 1);
}

bool PGXBookData::GetProjectDialogState() const {
    IPMUnknown* dialog = GetProjectDialog();
    if (!dialog) return false;
    InterfacePtr<IPGXDialogActiveState> state(dialog, UseDefaultIID());
    return state && state->GetState() != 0;
}
