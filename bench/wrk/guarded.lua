-- wrk script for requests through the API guards (signature, rate limit, authentication).
--
-- wrk's Lua has no MD5, so the signature is made once by the caller and reused: it stays valid
-- for the five minutes around its timestamp, and the guard keeps no replay record. Environment:
--   WRK_TIMESTAMP  Unix milliseconds the signature was made over (required with the guard on)
--   WRK_SIGN       md5 hex of WRK_TIMESTAMP followed by security.secret_key
--   WRK_SIGN_HEADER  name of the signature header (security.header_key), default X-App-Sign
--   WRK_TOKEN      optional bearer token, for routes behind the authentication guard
--   WRK_PATH       request path, default /api/user/major/list
-- Unset WRK_TIMESTAMP/WRK_SIGN send no signature headers (for the run with the guards off).

local timestamp = os.getenv("WRK_TIMESTAMP")
local sign = os.getenv("WRK_SIGN")
local signHeader = os.getenv("WRK_SIGN_HEADER") or "X-App-Sign"
local token = os.getenv("WRK_TOKEN")
local path = os.getenv("WRK_PATH") or "/api/user/major/list"

wrk.method = "GET"
wrk.path = path
if timestamp and sign then
  wrk.headers["X-App-Timestamp"] = timestamp
  wrk.headers[signHeader] = sign
end
if token and token ~= "" then
  wrk.headers["Authorization"] = "Bearer " .. token
end

-- A run answered by 403 or 429 instead of the route measures the wrong thing: show the count.
done = function(summary, latency, requests)
  io.write(string.format("requests: %d, non-2xx/3xx: %d\n", summary.requests,
    summary.errors.status))
end
