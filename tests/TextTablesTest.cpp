/*
 * Pins the game's English and Russian text tables, the label name lists and the score formatter to
 * exact values. Two helpers at the top decode table entries byte by byte, and the first test runs
 * them over the six text tables after fixing their lengths. The later tests reuse those lengths as
 * literal loop bounds and indices, so a table that grows or shrinks needs the numbers changed in
 * several tests. No state is shared and the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/ScoreText.h"
#include "game/TextTables.h"

namespace {

using namespace textTables;

// Every entry must be valid UTF-8: a broken byte shows as garbage in the labels.
bool validUtf8(const std::string& s) {
    // An empty string never enters the loop and counts as valid, which the one empty Russian entry
    // relies on.
    for (std::size_t i = 0; i < s.size();) {
        // Plain char may be signed, so bytes from 0x80 up would turn negative and the shifts below
        // would not match.
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xD0 (Cyrillic) shifted right by 5 is 0x6, so 2
        // bytes; 0xE2 (en dash) shifted by 4 is 0xE, so 3. A continuation byte in lead position
        // fits no pattern and yields 0.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the string fails here, before the loop below could read
        // past it.
        if (len == 0 || i + len > s.size()) return false;
        // Each following byte must have 10 as its top two bits: 0xA7 shifted right by 6 is 0x2.
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += len;
    }
    return true;
}

// A template, so it takes any table that has size() and indexed strings. A failure prints the
// table's name and the entry's index, and the remaining entries are still checked.
template <class Table>
void expectWellFormed(const Table& table, const char* name) {
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_TRUE(validUtf8(table[i])) << name << " " << i;
}

TEST(TextTablesTest, TablesHaveTheirFixedLengths) {
    EXPECT_EQ(myTextEng().size(), 39u);
    EXPECT_EQ(myTextRus().size(), 39u);
    EXPECT_EQ(myTextMenuEng().size(), 61u);
    EXPECT_EQ(myTextMenuRus().size(), 61u);
    EXPECT_EQ(myTextGameEng().size(), 18u);
    EXPECT_EQ(myTextGameRus().size(), 18u);
    EXPECT_EQ(menuLabelNames.size(), 61u);
    EXPECT_EQ(gameLabelNames.size(), 18u);
    expectWellFormed(myTextEng(), "general eng");
    expectWellFormed(myTextRus(), "general rus");
    expectWellFormed(myTextMenuEng(), "menu eng");
    expectWellFormed(myTextMenuRus(), "menu rus");
    expectWellFormed(myTextGameEng(), "game eng");
    expectWellFormed(myTextGameRus(), "game rus");
}

TEST(TextTablesTest, OnlyRussianGreatEndingIsEmpty) {
    // The Russian "great" popup ends right after the points.
    EXPECT_EQ(myTextRus()[12], "");
    EXPECT_EQ(myTextEng()[12], " points.");
    for (std::size_t i = 0; i < 39; ++i) {
        EXPECT_FALSE(myTextEng()[i].empty()) << i;
        if (i != 12) {
            EXPECT_FALSE(myTextRus()[i].empty()) << i;
        }
    }
    // One expectation covers both languages, so a failure names the index but not the language.
    for (std::size_t i = 0; i < 61; ++i) EXPECT_FALSE(myTextMenuEng()[i].empty() || myTextMenuRus()[i].empty()) << i;
    for (std::size_t i = 0; i < 18; ++i) EXPECT_FALSE(myTextGameEng()[i].empty() || myTextGameRus()[i].empty()) << i;
}

TEST(TextTablesTest, EntriesThatAreEasyToGetWrong) {
    struct Case {
        // A reference to the table's entry, not a copy: the tables must still exist when the loop
        // below reads them.
        const std::string& actual;
        const char* expected;
    } cases[] = {
        // Spaces the composed texts rely on.
        {myTextEng()[0], "Level: "},
        {myTextEng()[7], "BlackBalls "},
        {myTextRus()[7], "Черных Шаров"},
        {myTextEng()[10], "No contact with the ball... "},
        {myTextRus()[10], "Нет контакта с шаром..."},
        {myTextEng()[11], "Excellent !!! + "},
        {myTextRus()[11], "Отлично !!!  Бонус: + "},
        {myTextEng()[19], "Spare  BlackBalls : "},
        {myTextRus()[21], "Осталось "},
        {myTextRus()[34], ">750 очков,  +1  Запасной"},
        {myTextRus()[13], "Double"},
        {myTextRus()[16], "TargetBonus: "},
        {myTextEng()[38],
         "The result received with participation of the 'Continued' game doesn't register in the general rating..."},
        {myTextRus()[38], "Рекорд полученный с участием `Продолженной` игры, не записывается в общий рейтинг..."},
        // Menu: the language buttons read the same in both languages.
        {myTextMenuEng()[13], "English"},
        {myTextMenuRus()[13], "English"},
        {myTextMenuEng()[14], "Русский"},
        {myTextMenuRus()[14], "Русский"},
        {myTextMenuEng()[23], "Random"},
        {myTextMenuEng()[24], "Double/Target"},
        {myTextMenuRus()[24], "Double/Target"},
        {myTextMenuEng()[27], "Local  TOP  Rating"},
        {myTextMenuEng()[34], "Send new Result\n in FB Rating"},
        {myTextMenuRus()[34], "Послать новый рекорд в FB Рейтинг"},
        {myTextMenuRus()[56], "Нажми и Тяни"},
        {myTextMenuRus()[52], "Нажми и тяни"},
        // Table scene.
        {myTextGameEng()[12], "Save & End"},
        {myTextGameEng()[13], "Exit"},
        {myTextGameRus()[13], "Выход"},
        {myTextGameRus()[9], "Отправить в ТОП"},
        {myTextGameEng()[17], "BlackBall +1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);

    // A real line break, not a backslash and an n.
    EXPECT_EQ(myTextMenuEng()[34].find('\n'), 15u);
    // "Send new Result" fills indices 0 to 14, which puts the break at 15.
    EXPECT_EQ(myTextMenuEng()[34].find('\\'), std::string::npos);
}

TEST(TextTablesTest, HelpPagesKeepTheirPunctuation) {
    const std::string& rules = myTextMenuRus()[58];
    // The en dash is three bytes in UTF-8 and the hyphen one, so swapping them makes these
    // searches fail.
    EXPECT_NE(rules.find("шаром – черный"), std::string::npos) << "en dash";
    EXPECT_NE(rules.find("шары - уровень"), std::string::npos) << "hyphen";
    EXPECT_NE(myTextMenuEng()[60].find("The «Double» bonus"), std::string::npos);
    EXPECT_NE(myTextMenuRus()[60].find("Бонус «Target» срабатывает"), std::string::npos);
    EXPECT_TRUE(myTextMenuEng()[58].starts_with("The task of the game"));
    EXPECT_TRUE(myTextMenuEng()[58].ends_with("the level is won."));
    EXPECT_TRUE(myTextMenuEng()[60].ends_with("if the ball hit the marked pocket."));
}

TEST(TextTablesTest, LabelNamesAreDistinctAndInOrder) {
    // A repeated name collapses in its set, so one duplicate among 61 leaves 60. The sets are
    // separate, so a name may occur in both lists, and case counts.
    std::set<std::string> menu, game;
    for (const char* n : menuLabelNames) {
        // Stops the test before a null pointer is turned into a std::string, which is undefined
        // behaviour.
        ASSERT_NE(n, nullptr);
        menu.insert(n);
    }
    for (const char* n : gameLabelNames) {
        ASSERT_NE(n, nullptr);
        game.insert(n);
    }
    EXPECT_EQ(menu.size(), 61u);
    EXPECT_EQ(game.size(), 18u);

    struct Case {
        const char* actual;
        // A std::string, so that the comparison is by content; two const char* would compare
        // addresses.
        std::string expected;
    } cases[] = {
        {menuLabelNames[0], "Continue"},      {menuLabelNames[1], "Continuefon"},
        {menuLabelNames[2], "NewGame"},       {menuLabelNames[14], "Russian"},
        {menuLabelNames[16], "ResetALL"},     {menuLabelNames[29], "line_Statistic"},
        {menuLabelNames[38], "Line_RaitingMenu"}, {menuLabelNames[40], "FBrating"},
        {menuLabelNames[60], "Page06_t2"},    {gameLabelNames[0], "ContinueGame"},
        {gameLabelNames[4], "ContinueFon"},   {gameLabelNames[9], "Continue_Sfon"},
        {gameLabelNames[13], "Exit_S"},       {gameLabelNames[17], "Free"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// Zeros fill only non-negative values below 1000. The cases step over each change of digit count
// (9 to 10, 99 to 100, 999 to 1000); 12345 is not cut, and -5 stays "-5" without padding.
TEST(ScoreTextTest, PadsToFourDigits) {
    struct Case {
        int value;
        const char* text;
    } cases[] = {
        {0, "0000"},    {7, "0007"},    {9, "0009"},       {10, "0010"},     {75, "0075"},
        {99, "0099"},   {100, "0100"},  {750, "0750"},     {999, "0999"},    {1000, "1000"},
        {1250, "1250"}, {12345, "12345"}, {-5, "-5"},      {-1234, "-1234"},
    };
    for (const Case& c : cases) EXPECT_EQ(scoreText(c.value), c.text) << c.value;
}

}  // namespace
