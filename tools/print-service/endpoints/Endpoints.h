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
// The log-in ("login"), with XML replies and the service clock in the Date header.
void RegisterLogInEndpoints(PrintService& service);
// New book ("new_book"), start upload ("start_upload") and processing status ("book_status").
void RegisterBookEndpoints(PrintService& service);
// Part uploads ("part"), finalize ("finish") and the benchmark's whole-body PUT (/raw/NAME).
void RegisterUploadEndpoints(PrintService& service);
// Book prices ("book_prices").
void RegisterPriceEndpoints(PrintService& service);
// The wall-art plug-in's feed, sizes, prices, upload IDs, start upload, chunks, finalize and
// status ("wallart_..." names; see WallArtService.h).
void RegisterWallArtEndpoints(PrintService& service);

}  // namespace printservice
