#pragma once
// A route's answer, whatever serves it: status, JSON body, the Retry-After
// seconds of a 429 or 503 (0: none), and a line for the server's log ("":
// none; only the server's own words, sent text quoted as JSON strings).
#include <string>

namespace rating {

struct Answer {
    int status = 200;
    std::string body;
    int retryAfter = 0;
    std::string log;
    std::string contentType = "application/json";
};

// {"error":"why"} with the status.
Answer refusal(int status, const std::string& why);
// The database failed: 503, try again in a few seconds; the reason goes to the log only.
Answer databaseDown(const std::string& what, const std::string& error);

}  // namespace rating
