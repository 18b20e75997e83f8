// Command sequences: the host groups what a plug-in does between Begin and End into one
// undoable step. The headless host has no undo; it keeps the open sequences so that a
// sequence left open shows (tests ask for the count).
#pragma once

#include <string>

#include "host/HostTypes.h"
#include "host/PMString.h"

class ICommandSequence {
public:
    void SetName(const PMString& name) { fName = name.GetUTF8String(); }
    const std::string& GetName() const { return fName; }

private:
    std::string fName;
};

class CmdUtils {
public:
    // A new open sequence (never nullptr on this host).
    static ICommandSequence* BeginCommandSequence();
    // Ends (and frees) a sequence; kFailure for nullptr or a sequence not open.
    static ErrorCode EndCommandSequence(ICommandSequence* seq);
    // The sequences begun and not yet ended.
    static int32 OpenSequenceCount();
};
