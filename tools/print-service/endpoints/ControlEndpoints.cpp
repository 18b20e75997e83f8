// Switches and read-outs for tests and scripts that run the stand-in as a separate program:
//   POST /_control/config              {"misbehave": {"<endpoint>": {...}}, "feed": {...},
//                                       "wallart_feed": {...}}
//   POST /_control/misbehave/<endpoint> {"status": 500, ...}   (see Misbehaviour.h)
//   POST /_control/reset               clears every switch and releases hanging replies
//   POST /_control/release             releases hanging replies
//   GET  /_control/notices             JSON array of the stored usage-event batches
//   GET  /_control/requests/<endpoint> {"count": N}
#include <httplib.h>
#include <jansson.h>

#include <cstdlib>

#include "../PrintService.h"
#include "Endpoints.h"

namespace printservice {

namespace {

void Json(httplib::Response& res, json_t* value) {
    char* text = json_dumps(value, JSON_COMPACT);
    res.set_content(text ? text : "null", "application/json");
    std::free(text);
    json_decref(value);
}

}  // namespace

void RegisterControlEndpoints(PrintService& service) {
    httplib::Server& s = service.Raw();
    s.Post("/_control/config", [&service](const httplib::Request& req, httplib::Response& res) {
        res.status = service.ApplyConfigJSON(req.body) ? 200 : 400;
    });
    s.Post(R"(/_control/misbehave/([^/]+))", [&service](const httplib::Request& req, httplib::Response& res) {
        auto m = Misbehaviour::FromJSON(req.body);
        if (!m) {
            res.status = 400;
            return;
        }
        service.SetMisbehaviour(req.matches[1].str(), *m);
    });
    s.Post("/_control/reset", [&service](const httplib::Request&, httplib::Response&) {
        service.ClearMisbehaviour();
        service.SetFeed(FeedSettings{});
        service.SetWallArtFeed(FeedSettings::WallArt());
    });
    s.Post("/_control/release", [&service](const httplib::Request&, httplib::Response&) {
        service.ReleaseStalls();
    });
    s.Get("/_control/notices", [&service](const httplib::Request&, httplib::Response& res) {
        json_t* list = json_array();
        for (const std::string& n : service.Notices()) json_array_append_new(list, json_stringn(n.data(), n.size()));
        Json(res, list);
    });
    s.Get(R"(/_control/requests/([^/]+))", [&service](const httplib::Request& req, httplib::Response& res) {
        Json(res, json_pack("{s:i}", "count", service.RequestCount(req.matches[1].str())));
    });
}

}  // namespace printservice
