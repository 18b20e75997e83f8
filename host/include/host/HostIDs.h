// Numeric IDs of the host's own classes, interfaces and implementations.
#pragma once

#include "host/HostTypes.h"

namespace host {

// Interfaces the plug-ins ask for by number.
inline constexpr PMIID kObjectModelIID = 260;         // IObjectModel, on the session
inline constexpr PMIID kEnvironmentIID = 269;         // IEnvironment, on the session
inline constexpr PMIID kPlugInListIID = 270;          // IPlugInList, on the session
inline constexpr PMIID kSubjectIID = 281;             // subject of observers, on the application
inline constexpr PMIID kDialogMgrIID = 284;           // dialog manager, on the application
inline constexpr PMIID kInterfaceFontMgrIID = 340;    // IInterfaceFontMgr, on the session

// The host's interfaces that the plug-ins reach by name (numbers outside the SDK's range).
inline constexpr PMIID kSessionIID = 0x00F00001;
inline constexpr PMIID kApplicationIID = 0x00F00002;
inline constexpr PMIID kStartupShutdownIID = 0x00F00003;
inline constexpr PMIID kActionComponentIID = 0x00F00004;
inline constexpr PMIID kIdleTaskIID = 0x00F00005;
inline constexpr PMIID kBossClassIID = 0x00F00006;  // every boss: the class it was made of

// Host classes a plug-in's resources can add interfaces to ("session", "application").
inline constexpr ClassID kSessionBoss = 0x00F10001;
inline constexpr ClassID kApplicationBoss = 0x00F10002;

// Implementations the host itself provides.
inline constexpr ImplementationID kSessionImpl = 0x00F20001;
inline constexpr ImplementationID kApplicationImpl = 0x00F20002;
inline constexpr ImplementationID kObjectModelImpl = 0x00F20003;
inline constexpr ImplementationID kEnvironmentImpl = 0x00F20004;
inline constexpr ImplementationID kPlugInListImpl = 0x00F20005;
inline constexpr ImplementationID kInterfaceFontMgrImpl = 0x00F20006;

// The plug-in ID the host gives itself.
inline constexpr PluginID kHostPluginID = 0x00F00000;

}  // namespace host
