/*
 * Holds the game's texts in English and Russian, looked up by position. The general, menu and
 * game-screen tables are functions that build their strings on the first call and return the same
 * table afterwards, with exactly() checking the number of entries at compile time. The label name
 * arrays have the same sizes as the menu and game tables. The other texts are English and Russian
 * pairs, and rating() and watch() pick a row and a language from two of those lists. An entry put
 * in the middle moves all later indices, so both languages and the names have to change together.
 */
#include "game/TextTables.h"

#include <algorithm>

// Entries are exact, doubled and trailing spaces included: composed texts append
// numbers to them as they stand. "\n" is a line break of the label.

namespace textTables {
namespace {

// A table must list every entry: a missing one would shift all that follow.
template <std::size_t N, class... Entry>
std::array<std::string, N> exactly(const Entry&... entry) {
    // Too few entries would otherwise compile, with empty strings filling the end of the array. A
    // forgotten comma is caught as well: two neighbouring literals join into one, so 39 lines
    // arrive as 38 arguments. Swapped entries, or one dropped while another is added, keep the
    // count right and pass unnoticed.
    static_assert(sizeof...(Entry) == N, "text table has the wrong number of entries");
    // Literals arrive as char arrays of different lengths, hence a separate Entry type for each;
    // the explicit std::string brings them to one element type and keeps their order.
    return {std::string(entry)...};
}

}  // namespace

// The general texts, 39 entries from 0 to 38. The colon and space at the end of an entry are part
// of what is composed from it: "Level: " and 3 give "Level: 3". Entries 11 and 12 read as the two
// sides of a number, as in "Excellent !!! + 30 points."
const GeneralTable& myTextEng() {
    // Built on the first call, so start-up code elsewhere cannot meet an unbuilt table, and the
    // language runs the initialiser once even if two threads arrive together. Entries 35 and 36
    // spell out the 1500 and 2500 of scoring::kSpareBallScores: a change there needs new texts in
    // both languages.
    static const GeneralTable table = exactly<generalCount>(
        "Level: ",  // 0
        "Bonus Type: ",  // 1
        "Score: ",  // 2
        "HiScore: ",  // 3
        "My Score: ",  // 4
        "MaxBonus: ",  // 5
        "Bonus",  // 6
        "BlackBalls ",  // 7
        "Level Complete !",  // 8
        "Level: ",  // 9
        "No contact with the ball... ",  // 10
        "Excellent !!! + ",  // 11
        " points.",  // 12
        "Double",  // 13
        "Target",  // 14
        "Type: ",  // 15
        "TargetBonus: ",  // 16
        "Game Over !",  // 17
        "Information of Level",  // 18
        "Spare  BlackBalls : ",  // 19
        "Continue Game",  // 20
        "You have",  // 21
        "Exit Menu",  // 22
        "Total Score: ",  // 23
        "Date: ",  // 24
        "FB Score: ",  // 25
        "Send the Best Result Score: ",  // 26
        "Black Balls x",  // 27
        "No Video... Get Ball as a Gift !",  // 28
        "Hello, ",  // 29
        "Difficulty: ",  // 30
        "Easy",  // 31
        "Normal",  // 32
        "Hard",  // 33
        "Score over 750, + 1 Spare",  // 34
        "Score over 1500, + 1 Spare",  // 35
        "Score over 2500, + 1 Spare",  // 36
        "Connection Error",  // 37
        "The result received with participation of the 'Continued' game doesn't register in the general rating..."   // 38
    );
    // The reference holds until the program exits, so a caller can bind to it instead of copying
    // 39 strings.
    return table;
}

// Entry i must mean the same as entry i of myTextEng, so that one index serves both languages. The
// count check does not see the order, so compare the numbers beside the entries after an edit.
const GeneralTable& myTextRus() {
    // Spaces are set for each entry and language: entry 21 ends with one here and not in English,
    // and entry 34 has doubled ones. Evening them out changes the composed texts.
    static const GeneralTable table = exactly<generalCount>(
        "Уровень: ",  // 0
        "Тип бонуса: ",  // 1
        "Очки: ",  // 2
        "Рекорд: ",  // 3
        "Текущий Счет: ",  // 4
        "Макс Бонус: ",  // 5
        "Бонус",  // 6
        "Черных Шаров",  // 7
        "Уровень Пройден !",  // 8
        "Уровень: ",  // 9
        "Нет контакта с шаром...",  // 10
        "Отлично !!!  Бонус: + ",  // 11
        "",  // 12
        "Double",  // 13
        "Target",  // 14
        "Тип: ",  // 15
        "TargetBonus: ",  // 16
        "Конец Игры !",  // 17
        "Информация",  // 18
        "Запасные Шары: ",  // 19
        "Продолжение Игры",  // 20
        "Осталось ",  // 21
        "Меню Выхода",  // 22
        "Всего Очков: ",  // 23
        "Дата: ",  // 24
        "FB Рекорд: ",  // 25
        "Отправить Личный Рекорд: ",  // 26
        "Черные шары x",  // 27
        "Нет видео... Получите Подарок!",  // 28
        "Привет, ",  // 29
        "Сложность: ",  // 30
        "Просто",  // 31
        "Норма",  // 32
        "Сложно",  // 33
        ">750 очков,  +1  Запасной",  // 34
        ">1500 очков,  +1  Запасной",  // 35
        ">2500 очков,  +1  Запасной",  // 36
        "Ошибка Подключения",  // 37
        "Рекорд полученный с участием `Продолженной` игры, не записывается в общий рейтинг..."   // 38
    );
    return table;
}

// The menu texts, 61 entries, index for index with menuLabelNames. Equal texts are not spare
// copies: 0 and 1 both say "Continue" because the names list two labels there, Continue and
// Continuefon, and 30 and 31 repeat in the same way. Reword such a pair together and remove
// neither.
const MenuTable& myTextMenuEng() {
    // These are function arguments, so the last one has no comma after it; an entry added at the
    // end needs a comma put before it. The line break in entry 34 belongs to the English wording,
    // and the Russian one has none.
    static const MenuTable table = exactly<menuCount>(
        "Continue",  // 0
        "Continue",  // 1
        "New Game",  // 2
        "TOP Rating",  // 3
        "Help",  // 4
        "Do you want to Exit?",  // 5
        "Yes",  // 6
        "No",  // 7
        "Settings",  // 8
        "Language",  // 9
        "Reset Rating",  // 10
        "Difficulty",  // 11
        "Language",  // 12
        "English",  // 13
        "Русский",  // 14
        "Reset Local Rating",  // 15
        "Reset All",  // 16
        "Reset w/o Top 3",  // 17
        "Difficulty",  // 18
        "Easy",  // 19
        "Normal",  // 20
        "Hard",  // 21
        "Type Game Bonus",  // 22
        "Random",  // 23
        "Double/Target",  // 24
        "FB Options",  // 25
        "LogOut",  // 26
        "Local  TOP  Rating",  // 27
        "Rating empty",  // 28
        "Statistic of Game",  // 29
        "Share this Statistic in Facebook",  // 30
        "Share this Statistic in Facebook",  // 31
        "Statistic of Levels",  // 32
        "Rating of my Friends",  // 33
        "Send new Result\n in FB Rating",  // 34
        "FB Options",  // 35
        "FB Share",  // 36
        "FB Invite",  // 37
        "Rating Menu",  // 38
        "Local Rating",  // 39
        "Global Rating",  // 40
        "Send result on FB",  // 41
        "Save result...",  // 42
        "Reset FB Rating",  // 43
        "Rate our App",  // 44
        "Rate",  // 45
        "No",  // 46
        "Send Statistic ...",  // 47
        "Small Turn",  // 48
        "Left TAP",  // 49
        "Right TAP",  // 50
        "Normal Turn",  // 51
        "Tap and move",  // 52
        "Big Turn",  // 53
        "Fast Swipe",  // 54
        "The Shot!",  // 55
        "Tap and move",  // 56
        "Instructions",  // 57
        "The task of the game is to score all the white balls in the pockets. A black ball hits. The player has three black balls. If the black ball is in the pocket or it has not collided with any white ball, the black ball is lost. If all white balls are scored - the level is won.",  // 58
        "Instructions",  // 59
        "The number of points for the white ball depends on the level of difficulty and the bonus, which multiplies the result obtained. The «Double» bonus works if white balls are scored in a row. Bonus «Target» work, if the ball hit the marked pocket."   // 60
    );
    return table;
}

// Entries 13 and 14 are the same in both menu tables: each language is named in itself, so a
// player who cannot read the current one still recognises his own. Keep them untranslated.
const MenuTable& myTextMenuRus() {
    // The difficulty words stand here at 19 to 21 and in the general table at 31 to 33, as
    // separate texts: the middle one is "Нормально" here and "Норма" there. Renaming a difficulty
    // means visiting both.
    static const MenuTable table = exactly<menuCount>(
        "Продолжить",  // 0
        "Продолжить",  // 1
        "Новая Игра",  // 2
        "TOP Рейтинг",  // 3
        "Помощь",  // 4
        "Хотите выйти из игры?",  // 5
        "Да",  // 6
        "Нет",  // 7
        "Настройки",  // 8
        "Язык",  // 9
        "Очистить TOP",  // 10
        "Сложность",  // 11
        "Язык",  // 12
        "English",  // 13
        "Русский",  // 14
        "Сброс личного Рейтинга",  // 15
        "Стереть Все",  // 16
        "Оставить TOP 3",  // 17
        "Сложность",  // 18
        "Просто",  // 19
        "Нормально",  // 20
        "Сложно",  // 21
        "Тип Бонуса в Игре",  // 22
        "Случайный",  // 23
        "Double/Target",  // 24
        "FB Опции",  // 25
        "Выйти",  // 26
        "Личный Рейтинг",  // 27
        "Рейтинг Пуст...",  // 28
        "Статистика Игры",  // 29
        "Отправить график в Facebook",  // 30
        "Отправить график в Facebook",  // 31
        "Статистика Уровней",  // 32
        "Рейтинг Друзей",  // 33
        "Послать новый рекорд в FB Рейтинг",  // 34
        "FB Опции",  // 35
        "Поделиться",  // 36
        "Пригласить",  // 37
        "TOP Рейтинг",  // 38
        "Личный",  // 39
        "Общий",  // 40
        "Отправить рекорд в FB",  // 41
        "Запись Результата...",  // 42
        "Сброс FB Рейтинга",  // 43
        "Поставьте Оценочку",  // 44
        "Поставить",  // 45
        "Нет",  // 46
        "Отправка...",  // 47
        "Точное наведение",  // 48
        "Левый Тап",  // 49
        "Правый Тап",  // 50
        "Плавное наведение",  // 51
        "Нажми и тяни",  // 52
        "Быстрое наведение",  // 53
        "Быстрый Взмах",  // 54
        "Удар!",  // 55
        "Нажми и Тяни",  // 56
        "Правила Игры",  // 57
        "Задача игры забить все белые шары в лузы. Удар наносит черный шар. У игрока есть три черных шара. Если черный шар попал в лузу или не столкнулся с любым белым шаром – черный шар потерян. Если забиты все белые шары - уровень пройден.",  // 58
        "Правила Игры",  // 59
        "Количество очков за белый шар зависит от уровня сложности и бонуса, который умножает полученный результат. Бонус «Double» срабатывает, если белые шары забиты подряд. Бонус «Target» срабатывает, если шар попал в отмеченную лузу."   // 60
    );
    // The strings hold bytes, not letters: in UTF-8 "Да" has a size() of 4, so cutting or
    // measuring by size() does not count characters.
    return table;
}

// The game-screen texts, 18 entries that share their indices with gameLabelNames. Entries 3 and 4,
// and 9 and 10, are equal pairs with a label name for each.
const GameTable& myTextGameEng() {
    static const GameTable table = exactly<gameCount>(
        "Search Video",  // 0
        "Video is found",  // 1
        "You are a Winner !",  // 2
        "Continue",  // 3
        "Continue",  // 4
        "Pause Game",  // 5
        "Resume Game",  // 6
        "Main Menu",  // 7
        "Exit",  // 8
        "Send Result in Top",  // 9
        "Send Result in Top",  // 10
        "Main Menu",  // 11
        "Save & End",  // 12
        "Exit",  // 13
        "Statistic of Levels",  // 14
        "Exit",  // 15
        "Continue Game",  // 16
        "BlackBall +1"   // 17
    );
    return table;
}

// A text does not lead back to its index: 3, 4 and 6 all read "Продолжить" here, while the English
// table has "Continue" twice and "Resume Game". Compare indices, not texts.
const GameTable& myTextGameRus() {
    static const GameTable table = exactly<gameCount>(
        "Поиск Видео",  // 0
        "Есть Видео",  // 1
        "Вы Победитель !",  // 2
        "Продолжить",  // 3
        "Продолжить",  // 4
        "Пауза Игры",  // 5
        "Продолжить",  // 6
        "Главное Меню",  // 7
        "Выход",  // 8
        "Отправить в ТОП",  // 9
        "Отправить в ТОП",  // 10
        "Главное Меню",  // 11
        "Конец игры",  // 12
        "Выход",  // 13
        "Статистика Уровня",  // 14
        "Выход",  // 15
        "Продолжить Игру",  // 16
        "Черный Шар +1"   // 17
    );
    return table;
}

// Names go with texts by position, not by wording: 22 is Line_Facebook beside "Type Game Bonus",
// and 23 is Login beside "Random". Case matters too, as FBRating at 24 and FBrating at 40 are two
// names. There is no exactly() here: a lost comma or a short list still compiles and leaves null
// pointers at the end.
const std::array<const char*, menuCount> menuLabelNames{
    "Continue",  // 0
    "Continuefon",  // 1
    "NewGame",  // 2
    "TOPRating",  // 3
    "Help",  // 4
    "Line_DoYouWant",  // 5
    "Yes",  // 6
    "No",  // 7
    "Line_Setting",  // 8
    "Language",  // 9
    "ResetRating",  // 10
    "Difficulty",  // 11
    "Line_Language",  // 12
    "English",  // 13
    "Russian",  // 14
    "Line_ResetLocalRating",  // 15
    "ResetALL",  // 16
    "Wo3",  // 17
    "Line_Difficulty",  // 18
    "Easy",  // 19
    "Normal",  // 20
    "Hard",  // 21
    "Line_Facebook",  // 22
    "Login",  // 23
    "FBRating",  // 24
    "FBOptions",  // 25
    "Logout",  // 26
    "Line_LocalTopRating",  // 27
    "Ratingempty",  // 28
    "line_Statistic",  // 29
    "ShareStatisticFon",  // 30
    "ShareStatistic",  // 31
    "LevelStatistic",  // 32
    "Line_FBRating",  // 33
    "SendRating",  // 34
    "Line_FBOptions",  // 35
    "FBShare",  // 36
    "FBInvite",  // 37
    "Line_RaitingMenu",  // 38
    "LocalRating",  // 39
    "FBrating",  // 40
    "Line_FBSend",  // 41
    "Saveresult",  // 42
    "ResetFB",  // 43
    "Line_rate",  // 44
    "Rate",  // 45
    "Norate",  // 46
    "SendShareStatistic",  // 47
    "Page01_t1",  // 48
    "Page01_t2",  // 49
    "Page01_t3",  // 50
    "Page02_t1",  // 51
    "Page02_t2",  // 52
    "Page03_t1",  // 53
    "Page03_t2",  // 54
    "Page04_t1",  // 55
    "Page04_t2",  // 56
    "Page05_t1",  // 57
    "Page05_t2",  // 58
    "Page06_t1",  // 59
    "Page06_t2",  // 60
};

// A name is unique only within its own array: "Continue" is 0 in the menu and 3 here, so a lookup
// has to know which of the two it is searching.
const std::array<const char*, gameCount> gameLabelNames{
    "ContinueGame",  // 0
    "ContinueGameFon",  // 1
    "Winner",  // 2
    "Continue",  // 3
    "ContinueFon",  // 4
    "Line_PauseMenu",  // 5
    "ResumeGame",  // 6
    "MainMenu",  // 7
    "Exit",  // 8
    "Continue_Sfon",  // 9
    "Continue_S",  // 10
    "MainMenu_S",  // 11
    "SaveExit",  // 12
    "Exit_S",  // 13
    "Statistic",  // 14
    "toClick",  // 15
    "andGet",  // 16
    "Free",  // 17
};

// Each row brings its label's name along with the English and the Russian text, so these labels
// need no index shared with another table. A third row needs the size raised and moves no menu
// entry.
const std::array<ExtraLabel, 2> menuExtraLabels{{
    {"privacyPolicy", "Privacy Policy", "Политика конфиденциальности"},
    {"loadingText", "Loading...", "Загрузка..."},
}};

// The rows follow a stroke in playing order: aim, turn the cue a little, strike.
const std::array<CoachLine, 3> coachLines{{
    {"Drag the ghost ball to aim", "Тяните шар-призрак, чтобы прицелиться"},
    {"Tap a side to turn the cue a little", "Коснитесь стороны, чтобы чуть повернуть кий"},
    {"Pull the ruler right, let go to strike", "Потяните линейку вправо и отпустите: удар"},
}};

// Single pairs, English first, reached by their own names, so they have no position to keep.
const TableNote tooSoftNote{"Too soft", "Слишком слабо"};
const TableNote leaveQuestion{"Leave without saving?", "Выйти без сохранения?"};

// A row's position is the ratingText::Line value that selects it, so the rows must keep the order
// of those values. Fewer rows than Count would still compile, with the rest value-initialised, so
// a forgotten row is not reported as it is in exactly(). Rows 1 and 9 end in a colon and a space,
// ready for a place number.
const std::array<RatingLine, ratingText::Count> ratingLines{{
    {"Sending to the world TOP...", "Отправка в мировой ТОП..."},
    {"In the world TOP! Place: ", "В мировом ТОП! Место: "},
    {"In the world TOP!", "В мировом ТОП!"},
    {"No connection: the result will be sent later", "Нет связи: результат отправится позже"},
    {"The world TOP did not accept this result", "Мировой ТОП не принял этот результат"},
    {"World TOP", "Мировой ТОП"},
    {"Loading...", "Загрузка..."},
    {"No connection.\nTry again later.", "Нет связи.\nПопробуйте позже."},
    {"No results yet: be the first!", "Результатов пока нет: будьте первым!"},
    {"Your place: ", "Ваше место: "},
    {"You have no result here yet", "У вас здесь пока нет результата"},
    {"Your name in the world TOP", "Ваше имя в мировом ТОП"},
    {"OK", "ОК"},
    {"The game cannot show this character", "Игра не может показать этот символ"},
    {"At most 16 characters", "Не больше 16 символов"},
    {"A name needs more than spaces", "Имя не может быть из одних пробелов"},
    {"One accent per letter, only on a letter", "Один знак на букву и только на букве"},
    {"Played offline: not for the world TOP", "Сыграно без сети: не для мирового ТОП"},
    {"All time", "За всё время"},
    {"Today", "Сегодня"},
    {"Today's TOP", "ТОП дня"},
    {"Play today's table", "Сыграть стол дня"},
    {"Only your first game of the day counts", "Засчитывается только первая игра за день"},
}};

// Returns a pointer to the stored literal, which the caller neither copies nor frees. For example,
// value 9 with lang 1 gives "Ваше место: ".
const char* rating(ratingText::Line line, int lang) {
    // A value past the end gives the last row instead of reading outside the array. A negative one
    // does too, since it becomes a huge number as size_t.
    const auto& l = ratingLines[std::min<std::size_t>(line, ratingText::Count - 1)];
    // Only 1 means Russian; 0 and unexpected values such as 2 fall back to English.
    return lang == 1 ? l.russian : l.english;
}

// Position selects the row here as well. Rows 4 and 5 end in a space so that a value can follow
// directly, as in "Score: 750".
const std::array<WatchLine, watchText::Count> watchLines{{
    {"Loading the game...", "Загрузка партии..."},
    {"No connection", "Нет связи"},
    {"This game is no longer in the TOP", "Этой партии больше нет в ТОП"},
    {"This game cannot be shown", "Эту партию нельзя показать"},
    {"Game of ", "Партия: "},
    {"Score: ", "Счёт: "},
    {"Leave", "Выйти"},
}};

// Works as rating() does but on its own list, so the two Line types must not be mixed: value 5 is
// "Score: " here and "World TOP" there.
const char* watch(watchText::Line line, int lang) {
    // The bound has to be this list's own Count; the one of the longer rating list would let
    // values past the last row through.
    const auto& l = watchLines[std::min<std::size_t>(line, watchText::Count - 1)];
    return lang == 1 ? l.russian : l.english;
}

}  // namespace textTables
