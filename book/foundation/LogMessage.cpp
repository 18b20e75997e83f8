/*
 * Routes the book plug-in's log lines to the shared logger under the Leafcraft edition.
 */
#include "book/foundation/LogMessage.h"

void LogMessage(std::string message) { pgx::LogMessage(pgx::kLeafcraft, std::move(message)); }
