// The wall-art plug-in's service environment: the shared foundation's set-up plus the
// wall-art session data, translations, alerts, usage events and the creation tool's name.
#include "host/PMString.h"
#include "host/Session.h"
#include "shared/foundation/PGXFoundationServiceEnv.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/service/PGXWallArtEvents.h"

PGXServiceEnv PGXMakeWallArtServiceEnv() {
    PGXServiceEnv env = PGXMakeFoundationServiceEnv();
    env.translate = [](const std::string& key) {
        PMString s(key.c_str(), PMString::kTranslateDuringCall);
        s.Translate();
        return s.GetUTF8String();
    };
    // The session holds its data for the whole run: the look-up's own reference is given
    // back at once, and callers use the object while the session lasts.
    env.bookData = []() -> IPGXBookData* {
        InterfacePtr<IPGXBookData> data(GetExecutionContextSession(), UseDefaultIID());
        return data.get();
    };
    PGXSetServiceAlerts(
        env, {&PGXDialogs::DoUploadSuccessfulAlert, &PGXDialogs::DoNoInternetConnectionAlert,
              &PGXDialogs::DoUnknownServerLoginErrorAlert, &PGXDialogs::DoUnknownInternalLoginErrorAlert,
              &PGXDialogs::DoUploadFilesNotPreparedAlert});
    env.event = [](const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields) {
        PGXWallArtEvents::Send(name, fields);
    };
    env.creationTool = "Tolva Indesign Plugin";
    env.creationToolVersion = PGXFileUtils::GetVersionStr(true) + "_2024w";
    return env;
}
