// Alerts of the update check and the PDF preset, shown with the host's standard alert until
// the plug-in's alert dialog and catalogue take them over (then only this file changes).
#pragma once

#include <string>
#include <vector>

// Shows the translated keys as paragraphs (a blank line between them) followed by extra (not
// translated, may be empty). A question has the buttons "Yes" and "No" and answers true for
// "Yes"; any other alert answers true.
bool PGXInterimAlert(const std::vector<std::string>& keys, const std::string& extra, bool question);
