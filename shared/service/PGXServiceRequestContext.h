// The request context of a service client: the environment's CA file and debug proxy, and the
// session data's HTTPS setting and server clock offset ("true" and none without session data).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "shared/IPGXSessionData.h"
#include "shared/request/PGXRequestCore.h"
#include "shared/service/PGXServiceEnv.h"

inline PGXRequestContext PGXServiceRequestContext(const PGXServiceEnv& env, const pgx::IPGXSessionData* data,
                                                  std::function<void(const std::string&)> log,
                                                  std::function<int64_t()> now) {
    PGXRequestContext ctx;
    ctx.log = std::move(log);
    ctx.caFile = env.caFile ? env.caFile() : std::string();
    ctx.validateHTTPS = data ? data->GetValidateHTTPS() : std::string("true");
    ctx.debugProxy = env.debugProxy ? env.debugProxy() : std::string();
    if (data) ctx.serverTimeOffset = [data] { return static_cast<int64_t>(data->GetServerTimeOffset()); };
    ctx.now = std::move(now);
    return ctx;
}
