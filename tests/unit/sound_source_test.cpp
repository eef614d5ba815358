/*
 * Checks how the dialog picks a recording device. ChooseSoundCard, also reached through the source
 * button, asks a yes/no question for each usable input until one is accepted, then launches the
 * mixer. The fixture offers four inputs, the second unusable. Questions collects the texts asked
 * and checks that each came in a yes/no box.
 */
#include <string>
#include <utility>
#include <vector>

#include "panel/panel_ids.h"
#include "tests/fakes/recorder_fixture.h"

namespace harkdeck::test {
namespace {

// The program and argument launched after the questions, whatever the answers.
const std::pair<std::string, std::string> kMixer{"pavucontrol", "--tab=4"};

class SoundSourceTest : public CRecorderFixture {
 protected:
  SoundSourceTest() {
    // Devices 0 to 3; the false flag marks device 1 unusable, so it gets no question.
    sound.inputs = {{"Card A", true}, {"Broken B", false}, {"Card C", true}, {"Card D", true}};
    Start();
  }

  std::vector<std::string> Questions() const {
    std::vector<std::string> texts;
    for (const auto& box : window.boxes) {
      EXPECT_EQ(box.kind, CBoxKind::kYesNo);
      texts.push_back(box.text);
    }
    return texts;
  }
};

TEST_F(SoundSourceTest, NoToEveryQuestionKeepsTheDefaultAndSkipsUnusableDevices) {
  // An earlier choice is dropped when no device is accepted: 3 becomes -1.
  dlg->m_soundCard = 3;
  dlg->ChooseSoundCard();
  EXPECT_EQ(dlg->m_soundCard, -1);
  EXPECT_EQ(Questions(), (std::vector<std::string>{"Use this soundcard? :\nCard A",
                                                   "Use this soundcard? :\nCard C",
                                                   "Use this soundcard? :\nCard D"}));
  EXPECT_EQ(shell.launched, std::vector{kMixer});
}

TEST_F(SoundSourceTest, YesChoosesTheDeviceNumberAndEndsTheQuestions) {
  // No to Card A, then yes to Card C, the second question, gives device 2 because device 1 was
  // skipped.
  window.yesNoAnswers = {CBoxAnswer::kNo, CBoxAnswer::kYes};
  dlg->ChooseSoundCard();
  EXPECT_EQ(dlg->m_soundCard, 2) << "the device's number, not the question's";
  EXPECT_EQ(dlg->m_soundCardName, "Card C");
  EXPECT_EQ(window.boxes.size(), 2u);
  EXPECT_EQ(shell.launched, std::vector{kMixer});
}

TEST_F(SoundSourceTest, EveryPressStartsAgainFromDeviceZero) {
  // No, no, yes lands on Card D, number 3; the next press asks from Card A again.
  window.yesNoAnswers = {CBoxAnswer::kNo, CBoxAnswer::kNo, CBoxAnswer::kYes};
  dlg->OnCommand(kCtlSource);
  ASSERT_EQ(dlg->m_soundCard, 3);
  window.boxes.clear();
  window.yesNoAnswers = {CBoxAnswer::kYes};
  dlg->OnCommand(kCtlSource);
  EXPECT_EQ(dlg->m_soundCard, 0);
  EXPECT_EQ(Questions(), std::vector<std::string>{"Use this soundcard? :\nCard A"});
}

TEST_F(SoundSourceTest, DeviceThatCannotDescribeItselfIsNotOffered) {
  // The capability query fails, so no device is offered and the choice stays -1.
  sound.Fail(CSimOperation::kInputCaps, kMmNoDriver);
  dlg->ChooseSoundCard();
  EXPECT_TRUE(window.boxes.empty());
  EXPECT_EQ(dlg->m_soundCard, -1);
  EXPECT_EQ(shell.launched, std::vector{kMixer});
}

TEST_F(SoundSourceTest, NoInputDevicesAsksNothingAndStillOpensTheMixer) {
  sound.inputs.clear();
  dlg->m_soundCard = 1;
  dlg->ChooseSoundCard();
  EXPECT_TRUE(window.boxes.empty());
  EXPECT_EQ(dlg->m_soundCard, -1);
  EXPECT_EQ(shell.launched, std::vector{kMixer});
}

TEST_F(SoundSourceTest, ChoiceIsSavedOnExitAndRestoredAtTheNextStart) {
  window.yesNoAnswers = {CBoxAnswer::kNo, CBoxAnswer::kYes};
  dlg->ChooseSoundCard();
  dlg->OnExit();
  // OnExit stores the number under "soundcard"; a fresh Start reads it back.
  EXPECT_EQ(settings.values.at("soundcard"), 2);
  Start();
  EXPECT_EQ(dlg->m_soundCard, 2);
}

}  // namespace
}  // namespace harkdeck::test
