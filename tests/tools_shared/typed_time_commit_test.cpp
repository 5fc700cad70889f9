// The two shared time entries (one time in four fields) beside a picture button that takes no
// focus, as Export and Play are, and a button that does. A person types the seconds and leaves
// them in every way there is, again and again: each typed time reaches the owner once, the
// button that takes no focus acts on the time typed, and nothing typed is lost.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <array>
#include <memory>
#include <ostream>
#include <vector>

#include "tests/support/user_input.h"
#include "tools/shared/clip_time_fields.h"
#include "tools/shared/time_field_group.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;
using kestrel::tools::shared::ClipTimeFields;
using kestrel::tools::shared::TimeFieldGroup;

namespace typed_time_commit_test {

// One entry and the times its owner took from it, each once.
class Entry {
public:
    virtual ~Entry() = default;
    virtual QWidget* widget() = 0;
    virtual kestrel::widgets::RDTextField* field(int index) = 0;
    // The time the owner holds now.
    int64_t held_us = 0;
    std::vector<int64_t> taken_us;
};

class ClipTimeEntry : public Entry {
public:
    ClipTimeEntry() {
        QObject::connect(&fields_, &ClipTimeFields::edited, [this](qint64 us, QWidget*) { take(us); });
        QObject::connect(&fields_, &ClipTimeFields::stepped, [this](qint64 us) { take(us); });
        // Every time makes sense to this owner: one typed on the way to another field is taken too.
        QObject::connect(&fields_, &ClipTimeFields::typedOn, [this](qint64 us) { take(us); });
    }
    QWidget* widget() override { return &fields_; }
    kestrel::widgets::RDTextField* field(int index) override { return fields_.fields[size_t(index)]; }

private:
    void take(int64_t us) {
        held_us = us;
        taken_us.push_back(us);
        fields_.setTimeUs(us);
    }
    ClipTimeFields fields_;
};

class TimeGroupEntry : public Entry {
public:
    TimeGroupEntry() {
        group_.setEditable(true);
        QObject::connect(&group_, &TimeFieldGroup::edited, [this] {
            const int64_t us = group_.timeUs();
            // The owner writes its value back; a report of the time it holds is no new time.
            if (us != held_us) taken_us.push_back(us);
            held_us = us;
            group_.setTimeUs(us);
        });
    }
    QWidget* widget() override { return &group_; }
    kestrel::widgets::RDTextField* field(int index) override { return group_.fields[size_t(index)]; }

private:
    TimeFieldGroup group_;
};

struct EntryRow {
    const char* name;
    std::unique_ptr<Entry> (*make)();
};

void PrintTo(const EntryRow& row, std::ostream* os) { *os << row.name; }

const EntryRow kEntries[] = {
    {"ClipTimeFields", [] { return std::unique_ptr<Entry>(new ClipTimeEntry); }},
    {"TimeFieldGroup", [] { return std::unique_ptr<Entry>(new TimeGroupEntry); }},
};

class TypedTimeCommit : public ::testing::TestWithParam<EntryRow> {
protected:
    void SetUp() override {
        entry = GetParam().make();
        auto* row = new QHBoxLayout(&window);
        row->addWidget(entry->widget());
        picture = new kestrel::widgets::ZorButton(&window);
        picture->setFixedSize(60, 24);
        picture->setFocusPolicy(Qt::NoFocus);
        picture->setMouseDownAction([this](kestrel::widgets::ZorButton*) { seenByPicture_us.push_back(entry->held_us); });
        row->addWidget(picture);
        focusable = new QPushButton(QStringLiteral("Other"), &window);
        row->addWidget(focusable);
        window.resize(420, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        kt::activate(&window);
    }
    void TearDown() override { entry.reset(); }

    QWidget window;
    std::unique_ptr<Entry> entry;
    kestrel::widgets::ZorButton* picture = nullptr;
    QPushButton* focusable = nullptr;
    std::vector<int64_t> seenByPicture_us;
};

constexpr int64_t kS = 1000000;

TEST_P(TypedTimeCommit, EveryTimeLeftWithTabIsTakenOnceAndUsedByAButtonWithoutFocus) {
    kt::typeInto(entry->field(2), QStringLiteral("02"), kt::Commit::Tab);
    EXPECT_EQ(entry->held_us, 2 * kS);
    kt::click(picture);
    // Again, the same way: the second time counts as the first did.
    kt::typeInto(entry->field(2), QStringLiteral("03"), kt::Commit::Tab);
    EXPECT_EQ(entry->held_us, 3 * kS);
    kt::click(picture);
    // The minutes and then the seconds, each left with Tab: two times, each taken.
    kt::typeInto(entry->field(1), QStringLiteral("01"), kt::Commit::Tab);
    kt::typeInto(entry->field(2), QStringLiteral("04"), kt::Commit::Tab);
    EXPECT_EQ(entry->held_us, 64 * kS);
    kt::click(picture);
    EXPECT_EQ(seenByPicture_us, (std::vector<int64_t>{2 * kS, 3 * kS, 64 * kS}));
    EXPECT_EQ(entry->taken_us, (std::vector<int64_t>{2 * kS, 3 * kS, 63 * kS, 64 * kS}));
}

TEST_P(TypedTimeCommit, ATimeTypedAndNotLeftIsTakenBeforeAButtonWithoutFocusActs) {
    for (int seconds : {5, 7}) {
        // Typed, the field still holding the focus: the press on the picture button leaves it.
        kt::click(entry->field(2));
        kt::pressKey(&window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::asprintf("%02d", seconds));
        kt::click(picture);
        EXPECT_EQ(seenByPicture_us.back(), seconds * kS);
    }
    // Typed, then a click on a button that takes the focus.
    kt::typeInto(entry->field(2), QStringLiteral("09"), kt::Commit::ClickElsewhere, focusable);
    EXPECT_EQ(entry->held_us, 9 * kS);
    kt::typeInto(entry->field(2), QStringLiteral("11"), kt::Commit::Return);
    EXPECT_EQ(entry->held_us, 11 * kS);
    // Leaving the fields with nothing typed takes nothing.
    kt::click(entry->field(3));
    kt::click(picture);
    kt::click(focusable);
    EXPECT_EQ(entry->taken_us, (std::vector<int64_t>{5 * kS, 7 * kS, 9 * kS, 11 * kS}));
}

TEST_P(TypedTimeCommit, DigitsTypedRightAfterAClickReplaceTheField) {
    // A click and the digits, as a person types into a field that reads "04": the press
    // places no caret (the owner takes it), so what is typed must replace the field's digits,
    // not run into its length limit behind them.
    kt::typeInto(entry->field(2), QStringLiteral("04"), kt::Commit::Tab);
    ASSERT_EQ(entry->held_us, 4 * kS);
    for (int seconds : {3, 2}) {
        kt::click(entry->field(2));
        QTest::keyClicks(QApplication::focusWidget(), QString::asprintf("%02d", seconds));
        kt::pressKey(&window, Qt::Key_Tab);
        EXPECT_EQ(entry->held_us, seconds * kS);
    }
    // The milliseconds, three digits, the same way.
    kt::click(entry->field(3));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("500"));
    kt::click(picture);
    EXPECT_EQ(seenByPicture_us.back(), 2 * kS + kS / 2);
}

// The time entry of the single-clip tools tells its owner which control a press committed the
// time for, so that Set start and Set end can read the play head the time would move: none for
// a key (Return, Tab out of the four fields), else the control the click went to, whether it
// takes the focus or not.
TEST(ClipTimeFieldsCommit, NamesTheControlWhosePressCommittedTheTime) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* fields = new ClipTimeFields(&window);
    row->addWidget(fields);
    auto* picture = new kestrel::widgets::ZorButton(&window);
    picture->setFixedSize(60, 24);
    picture->setFocusPolicy(Qt::NoFocus);
    row->addWidget(picture);
    auto* focusable = new QPushButton(QStringLiteral("Other"), &window);
    row->addWidget(focusable);
    struct Heard {
        int64_t us;
        QWidget* pressed;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> commits;
    QObject::connect(fields, &ClipTimeFields::edited, [&](qint64 us, QWidget* pressed) {
        commits.push_back({us, pressed});
        fields->setTimeUs(us);
    });
    window.resize(420, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    kt::activate(&window);

    kt::typeInto(fields->fields[2], QStringLiteral("01"), kt::Commit::Return);
    kt::typeInto(fields->fields[3], QStringLiteral("250"), kt::Commit::Tab);  // out of the four fields
    kt::typeInto(fields->fields[2], QStringLiteral("02"), kt::Commit::ClickElsewhere, focusable);
    kt::typeInto(fields->fields[2], QStringLiteral("03"), kt::Commit::ClickElsewhere, picture);
    ASSERT_EQ(commits.size(), 4u);
    EXPECT_EQ(commits[0], (Heard{1 * kS, nullptr}));
    EXPECT_EQ(commits[1], (Heard{1 * kS + kS / 4, nullptr}));
    EXPECT_EQ(commits[2], (Heard{2 * kS + kS / 4, focusable}));
    EXPECT_EQ(commits[3], (Heard{3 * kS + kS / 4, picture}));
}

INSTANTIATE_TEST_SUITE_P(Entries, TypedTimeCommit, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<EntryRow>& info) { return std::string(info.param.name); });

}  // namespace typed_time_commit_test
