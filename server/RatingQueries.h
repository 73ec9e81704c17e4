#pragma once
// The rating's read-only routes, apart from how they are served:
//   GET /rating/v1/top?difficulty=D&limit=L[&installId=ID][&day=YYYY-MM-DD]
//   GET /rating/v1/games/ID/replay
// A database error answers 503, never an empty list.
#include <optional>
#include <string>

#include "Answer.h"
#include "RatingStore.h"

namespace rating {

// The query's values as sent (nothing for one not given).
struct TopQuery {
    std::optional<std::string> difficulty, limit, installId, day;
};

Answer topAnswer(RatingStore& store, const TopQuery& q);
// idText: the path's ID, as sent.
Answer replayAnswer(RatingStore& store, const std::string& idText);

}  // namespace rating
