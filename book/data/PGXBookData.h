// The one implementation of IPGXBookData. The host makes it on its session object with
// the object that carries it (the "boss"); reference counting and further interfaces are
// the boss's. Made without a boss (tests), the object belongs to whoever made it.
#pragma once

#include <atomic>
#include <string>

#include "book/data/IPGXBookData.h"

class PGXBookData : public IPGXBookData {
public:
    explicit PGXBookData(IPMUnknown* boss = nullptr);
    ~PGXBookData() override;
    PGXBookData(const PGXBookData&) = delete;
    PGXBookData& operator=(const PGXBookData&) = delete;

    // IPMUnknown
    IPMUnknown* QueryInterface(PMIID iid) const override;
    void AddRef() const override;
    void Release() const override;

    void SetSuppressErrorAlerts(bool suppress) override { fSuppressErrorAlerts = suppress; }
    bool GetSuppressErrorAlerts() const override { return fSuppressErrorAlerts; }
    bool GetIsBookDataValid() const override { return fBookDataValid; }
    WideString GetTestString() const override;

    bool GetIsProjectDialogOpen() const override { return fIsProjectDialogOpen; }
    void SetIsProjectDialogOpen(bool open) override { fIsProjectDialogOpen = open; }

    void GetLogInInfo(std::string& userName, std::string& password, std::string& sessionID, bool& pending,
                      bool& remember) const override;
    void SetLogInCredentials(const std::string& userName, const std::string& password, bool remember) override;
    void SetLogInSession(const std::string& userName, const std::string& sessionID) override;
    void ClearLogInInfo() override;
    void ClearLogInPending() override { fLogInPending = false; }
    std::string GetLogInMessage() const override { return fLogInMessage; }
    void SetLogInMessage(const std::string& message) override;
    void ClearLogInMessage() override { fLogInMessage.clear(); }
    std::string GetLastLogInUserName() const override { return fLastLogInUserName; }
    void SetLastLogInUserName(const std::string& userName) override { fLastLogInUserName = userName; }
    void ClearLastLogInUserName() override { fLastLogInUserName.clear(); }

    void SetSpareValue(uint64 value) override { fSpareValue = value; }
    uint64 GetSpareValue() const override { return fSpareValue; }
    void SetProjectDialog(IPMUnknown* dialog) override { fProjectDialog = dialog; }
    IPMUnknown* GetProjectDialog() const override { return fProjectDialog; }
    void SetProjectDialogState(bool on) override;
    bool GetProjectDialogState() const override;
    int64 GetServerTimeOffset() const override { return fServerTimeOffset; }
    void SetServerTimeOffset(int64 seconds) override { fServerTimeOffset = seconds; }
    void SetPDFProofAccepted(bool accepted) override { fPDFProofAccepted = accepted; }
    bool GetPDFProofAccepted() const override { return fPDFProofAccepted; }
    std::string GetSessionID() const override { return fSessionID; }

private:
    IPMUnknown* fBoss = nullptr;
    mutable std::atomic<int32> fRefCount{0};

    bool fBookDataValid = false;
    bool fSuppressErrorAlerts = false;
    bool fIsProjectDialogOpen = false;
    std::string fSessionID;
    std::string fUserName;
    std::string fPassword;
    bool fLogInPending = false;
    bool fRememberLogIn = false;
    std::string fLogInMessage;
    std::string fLastLogInUserName;
    uint64 fSpareValue = 0;
    IPMUnknown* fProjectDialog = nullptr;
    int64 fServerTimeOffset = 0;
    bool fPDFProofAccepted = false;
};

// Overwrites the bytes of a secret before emptying it.
void PGXWipeString(std::string& secret);
