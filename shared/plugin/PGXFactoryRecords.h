// The record kinds of a plug-in's registration table: each record, made before the host calls
// anything, goes to the head of the table's list (so the host is handed them in the reverse
// order).
#pragma once

#include "host/ObjectModel.h"

namespace pgx {

template <class Impl>
using Factory = InterfaceFactory<Impl>;

// Persistent implementations carry their read/write function.
template <class Impl>
struct Persistent : InterfaceFactory<Impl> {
    explicit Persistent(ImplementationID id) : InterfaceFactory<Impl>(id, &Impl::ReadWrite) {}
};

}  // namespace pgx
