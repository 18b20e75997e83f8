// The interface and implementation IDs both plug-ins register, each at its offset from the
// plug-in's own prefix. Included by a plug-in's PGXID.h right after it has declared
// kPGXPrefix; a plug-in's own IDs follow there.
#pragma once

#include "host/HostTypes.h"

// Interfaces
inline constexpr PMIID IID_IPGXIDLETASK = kPGXPrefix + 0x01;     // usage-event idle task, on the session
inline constexpr PMIID IID_IPGXAPPOBSERVER = kPGXPrefix + 0x04;  // application observer, on the application

// Implementations
inline constexpr ImplementationID kPGXActionComponentImpl = kPGXPrefix + 0x00;
inline constexpr ImplementationID kPGXAboutBoxDialogControllerImpl = kPGXPrefix + 0x01;
inline constexpr ImplementationID kPGXAboutBoxDialogObserverImpl = kPGXPrefix + 0x02;
inline constexpr ImplementationID kPGXPNGPictureWidgetControlViewImpl = kPGXPrefix + 0x03;
inline constexpr ImplementationID kPGXStartupShutdownImpl = kPGXPrefix + 0x06;
inline constexpr ImplementationID kPGXPNGRollOverIconButtonWidgetControlViewImpl = kPGXPrefix + 0x0C;
inline constexpr ImplementationID kPGXBookDataImplID = kPGXPrefix + 0x10;
inline constexpr ImplementationID kPGXLogInDialogControllerImpl = kPGXPrefix + 0x14;
inline constexpr ImplementationID kPGXLogInDialogObserverImpl = kPGXPrefix + 0x15;
inline constexpr ImplementationID kPGXBooksTreeViewAdapterImpl = kPGXPrefix + 0x16;
inline constexpr ImplementationID kPGXBooksTVWidgetMgrImpl = kPGXPrefix + 0x17;
inline constexpr ImplementationID kPGXProjectDialogControllerImpl = kPGXPrefix + 0x18;
inline constexpr ImplementationID kPGXProjectDialogObserverImpl = kPGXPrefix + 0x19;
inline constexpr ImplementationID kPGXProjectDialogCreatorImpl = kPGXPrefix + 0x1A;
inline constexpr ImplementationID kPGXProjectObserverIdleTaskImpl = kPGXPrefix + 0x1B;
inline constexpr ImplementationID kPGXColorButtonWidgetControlViewImpl = kPGXPrefix + 0x1C;
inline constexpr ImplementationID kPGXAppObserverImpl = kPGXPrefix + 0x20;
inline constexpr ImplementationID kPGXAlertDialogControllerImpl = kPGXPrefix + 0x21;
inline constexpr ImplementationID kPGXAlertDialogObserverImpl = kPGXPrefix + 0x22;
inline constexpr ImplementationID kPGXAlertDialogDataImpl = kPGXPrefix + 0x23;
inline constexpr ImplementationID kPGXColorInfoStaticTextWidgetControlViewImpl = kPGXPrefix + 0x24;
