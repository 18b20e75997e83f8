// The plug-ins' own alert dialog (resource 'VIEW' 5100): its content interface and data, its
// controller and observer, and the routine that shows it. Both plug-ins use this code; each
// passes its edition (ID prefix, log).
#pragma once

#include "host/Dialogs.h"
#include "shared/Edition.h"

namespace pgx {

// Offsets from the edition's prefix.
inline constexpr uint32 kAlertDialogDataIIDOffset = 0x05;
inline constexpr uint32 kAlertDialogControllerImplOffset = 0x21;
inline constexpr uint32 kAlertDialogObserverImplOffset = 0x22;
inline constexpr uint32 kAlertDialogDataImplOffset = 0x23;
inline constexpr uint32 kAlertIconWidgetOffset = 0x90;
inline constexpr uint32 kAlertButton2WidgetOffset = 0x93;
inline constexpr uint32 kAlertButton3WidgetOffset = 0x94;
inline constexpr uint32 kAlertButton4WidgetOffset = 0x95;
inline constexpr uint32 kAlertMessageWidgetOffset = 0x96;
inline constexpr uint32 kAlertDontShowWidgetOffset = 0x97;
inline constexpr int32 kAlertDialogRsrcID = 5100;

// Host icon resources of alerts.
inline constexpr int32 kAlertIconInformation = 23015;
inline constexpr int32 kAlertIconWarning = 23016;

inline PMIID AlertDialogDataIID(const Edition& e) { return e.prefix + kAlertDialogDataIIDOffset; }

}  // namespace pgx

// The content of one alert.
class IPGXAlertDialogData : public IPMUnknown {
public:
    virtual void SetMessage(const PMString& message) = 0;
    virtual const PMString& GetMessage() const = 0;
    virtual void SetIcon(const int32& iconID) = 0;
    virtual int32 GetIcon() = 0;
    virtual void SetChosenButton(uint16 index) = 0;
    virtual uint16 GetChosenButton() = 0;
    virtual void SetDontShowID(int32 id) = 0;
    virtual int32 GetDontShowID() = 0;
    virtual void SetButtonText1(const PMString& text) = 0;
    virtual const PMString& GetButtonText1() = 0;
    virtual void SetButtonText2(const PMString& text) = 0;
    virtual const PMString& GetButtonText2() = 0;
    virtual void SetButtonText3(const PMString& text) = 0;
    virtual const PMString& GetButtonText3() = 0;
    virtual void SetButtonText4(const PMString& text) = 0;
    virtual const PMString& GetButtonText4() = 0;
    virtual void SetTitle(const PMString& title) = 0;
    virtual const PMString& GetTitle() = 0;
};

namespace pgx {

class PGXAlertDialogData : public CPMUnknown<IPGXAlertDialogData> {
public:
    explicit PGXAlertDialogData(IPMUnknown* boss, const Edition& = kLeafcraft);
    void SetMessage(const PMString& message) override { Copy(fMessage, message); }
    const PMString& GetMessage() const override { return fMessage; }
    void SetIcon(const int32& iconID) override { fIconID = iconID; }
    int32 GetIcon() override { return fIconID; }
    void SetChosenButton(uint16 index) override { fChosenButton = index; }
    uint16 GetChosenButton() override { return fChosenButton; }
    void SetDontShowID(int32 id) override { fDontShowID = id; }
    int32 GetDontShowID() override { return fDontShowID; }
    void SetButtonText1(const PMString& text) override { Copy(fButtonText1, text); }
    const PMString& GetButtonText1() override { return fButtonText1; }
    void SetButtonText2(const PMString& text) override { Copy(fButtonText2, text); }
    const PMString& GetButtonText2() override { return fButtonText2; }
    void SetButtonText3(const PMString& text) override { Copy(fButtonText3, text); }
    const PMString& GetButtonText3() override { return fButtonText3; }
    void SetButtonText4(const PMString& text) override { Copy(fButtonText4, text); }
    const PMString& GetButtonText4() override { return fButtonText4; }
    void SetTitle(const PMString& title) override { Copy(fTitle, title); }
    const PMString& GetTitle() override { return fTitle; }

private:
    static void Copy(PMString& member, const PMString& value) {
        if (&member != &value) member = value;
    }
    PMString fMessage;
    int32 fIconID = kAlertIconInformation;
    uint16 fChosenButton = 0;
    int32 fDontShowID = 0;
    PMString fButtonText1;
    PMString fButtonText2;
    PMString fButtonText3;
    PMString fButtonText4;
    PMString fTitle;
};

class PGXAlertDialogController : public CDialogController {
public:
    PGXAlertDialogController(IPMUnknown* boss, const Edition& edition);
    void InitializeDialogFields(IActiveContext* context) override;
    void ClosingDialog() override;
    // Escape or the close box: the answer of the alert's cancel button (its last visible
    // button when it has more than one), or -1 when it has none; never that of button 1.
    void UserCancelled() override;

private:
    const Edition& fEdition;
    IControlView* fControlView = nullptr;  // the widget being worked on; not owned
};

class PGXAlertDialogObserver : public CDialogObserver {
public:
    PGXAlertDialogObserver(IPMUnknown* boss, const Edition& edition);
    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;

private:
    const Edition& fEdition;
};

// Shows the alert: up to four buttons (2 to 4 hidden when their text is empty; button 1 reads
// the edition's translated "OK" when empty), a title, an icon and, for a non-zero don't-show id, the don't-show-again
// box. Answers the index of the button pressed (0 to 3); -1 when the host cannot make the
// dialog, or when it was closed otherwise than by a button and has no cancel button. An
// alert the user turned off answers what the user pressed when turning it off.
int16 DoAlert(const Edition& edition, const PMString& message, const PMString& button1, const PMString& button2,
              const PMString& button3, const PMString& button4, const int32& dontShowID, const PMString& title,
              int16 iconID);

// The answer of closing an alert without a button, given its four button texts.
int16 AlertCancelAnswer(const PMString& b1, const PMString& b2, const PMString& b3, const PMString& b4);

// An implementation made with the boss and a fixed edition (for the registration tables).
template <class Base, const auto& E>
class Editioned : public Base {
public:
    explicit Editioned(IPMUnknown* boss) : Base(boss, E) {}
};

}  // namespace pgx
