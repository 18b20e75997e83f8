// The built-in hosts of the service's endpoints (build settings; every one is https).
#pragma once

#ifndef PGX_SERVICE_API_HOST
#define PGX_SERVICE_API_HOST "api.tolva.invalid"
#endif
#ifndef PGX_SERVICE_WEB_HOST
#define PGX_SERVICE_WEB_HOST "www.tolva.invalid"
#endif
#ifndef PGX_SERVICE_DOWNLOAD_HOST
#define PGX_SERVICE_DOWNLOAD_HOST "downloads.tolva.invalid"
#endif
#ifndef PGX_SERVICE_EVENTS_HOST
#define PGX_SERVICE_EVENTS_HOST "events.tolva.invalid"
#endif
#ifndef PGX_SERVICE_SIZES_HOST
#define PGX_SERVICE_SIZES_HOST "sizes.tolva.invalid"
#endif
