// Stand-ins for the wall-art implementations whose own code joins with the projects and
// project dialog work, so that the registration table is complete. Each answers only
// IPMUnknown; the resources map none of their interfaces.
#pragma once

#include "host/ObjectModel.h"

template <uint32 Offset>
class PGXWallArtPendingImpl : public CPMUnknown<IPMUnknown> {
public:
    explicit PGXWallArtPendingImpl(IPMUnknown* boss) : CPMUnknown<IPMUnknown>(boss) {}
    // Persistent implementations read and write nothing yet.
    static void ReadWrite(IPMUnknown*, void*, ImplementationID) {}
};

using PGXPNGPictureWidgetControlViewPending = PGXWallArtPendingImpl<0x03>;
using PGXPNGRollOverIconButtonWidgetControlViewPending = PGXWallArtPendingImpl<0x0C>;
using PGXProjectDialogCreatorPending = PGXWallArtPendingImpl<0x1A>;
using PGXColorButtonWidgetControlViewPending = PGXWallArtPendingImpl<0x1C>;
using PGXColorInfoStaticTextWidgetControlViewPending = PGXWallArtPendingImpl<0x24>;
