// Leafcraft's ID prefix and the IDs of its registration table (implementation IDs) and of
// the interfaces the start-up and shut-down service uses. Interface, implementation, class,
// action and widget IDs are separate spaces that all start at the prefix.
#pragma once

#include "host/HostTypes.h"

inline constexpr uint32 kPGXPrefix = 0x16F100;

#include "shared/plugin/PGXPlugInIDs.h"  // the IDs both plug-ins register

// The book plug-in's own implementations
inline constexpr ImplementationID kPGXPDFProofDialogObserverImpl = kPGXPrefix + 0x1D;
inline constexpr ImplementationID kPGXPDFProofDialogControllerImpl = kPGXPrefix + 0x1E;
inline constexpr ImplementationID kPGXAuthorTextValidationImpl = kPGXPrefix + 0x1F;
