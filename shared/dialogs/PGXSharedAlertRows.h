// The alerts both plug-ins show with the same texts, buttons and icons (the update questions,
// the data and connection failures, the log-in errors, linking and preflight): rows of the
// shared composer that each plug-in's catalogue starts from before adding its own.
#pragma once

#include "shared/dialogs/PGXAlertComposer.h"

namespace pgx {

void AddSharedAlertRows(AlertCatalogue& catalogue);

}  // namespace pgx
