// Each endpoint group registers its routes with the service. One file per group.
#pragma once

namespace printservice {

class PrintService;

// "/_control/..." switches and read-outs for tests and scripts (never misbehave).
void RegisterControlEndpoints(PrintService& service);
// The update feed ("feed") and the volume prices ("volume_prices").
void RegisterUpdateEndpoints(PrintService& service);
// Usage-event batches ("notice").
void RegisterNoticeEndpoints(PrintService& service);
// Files and their "_unlock" companions under "/downloads/" (named after the file).
void RegisterDownloadEndpoints(PrintService& service);

}  // namespace printservice
