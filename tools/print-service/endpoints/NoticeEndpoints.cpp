// Usage-event batches: POST "data=" followed by the JSON batch. Every batch is stored for
// tests (PrintService::Notices); the reply is 200 unless a switch says otherwise.
#include "../PrintService.h"
#include "Endpoints.h"

#include <httplib.h>

namespace printservice {

void RegisterNoticeEndpoints(PrintService& service) {
    service.Add("POST", "/notice", "notice", [](const Call& c) {
        std::string body = c.req.body;
        if (body.rfind("data=", 0) == 0) body.erase(0, 5);
        c.service.StoreNotice(std::move(body));
        return Reply{200, "OK", "text/plain", {}};
    });
}

}  // namespace printservice
