/*
 * Builds the server's error answers: databaseDown starts from refusal's JSON body and adds a retry
 * time.
 */
#include "Answer.h"

#include "game/RatingWire.h"

namespace rating {

Answer refusal(int status, const std::string& why) {
    Answer a;
    a.status = status;
    // jsonString must supply the quotes around why; none are written here.
    a.body = "{\"error\":" + jsonString(why) + "}";
    return a;
}

Answer databaseDown(const std::string& what, const std::string& error) {
    Answer a = refusal(503, "the rating's database is not answering: try again later");
    a.retryAfter = 10;
    a.log = "rating-server: database error (" + what + "): " + jsonString(error);
    return a;
}

}  // namespace rating
