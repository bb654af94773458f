/*
 * Checks that the null presenter turns a frame into plain data and that calls out of order throw.
 * Drawing goes between BeginFrame and EndFrame, then lastFrame gives the description, which
 * Present can draw on another presenter.
 */
#include <gtest/gtest.h>

#include "engine/render/null/NullPresenter.h"

namespace {

TEST(NullPresenter, RecordsEachFrameAsItsDescription) {
    engine::NullPresenter presenter(320, 200);
    engine::TextRun run;
    run.text = "你好";
    presenter.BeginFrame(engine::Color::White());
    presenter.FillRect({1, 2, 3, 4}, {1, 0, 0, 1}, engine::ClipRect{0, 0, 10, 10});
    presenter.DrawText(run, {0, 0, 50, 20}, engine::Color::Black(), {});
    presenter.EndFrame();

    const engine::FrameDescription& frame = presenter.lastFrame();
    EXPECT_EQ(presenter.framesPresented(), 1u);
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.clear, engine::Color::White());
    // Two commands, not three: the clear colour is a field of the frame, not a command.
    ASSERT_EQ(frame.commands.size(), 2u);
    EXPECT_EQ(frame.commands[0], (engine::DrawCommand{engine::FillDraw{{1, 2, 3, 4}}, {1, 0, 0, 1}, engine::ClipRect{0, 0, 10, 10}}));
    EXPECT_EQ(std::get<engine::TextDraw>(frame.commands[1].shape).run, run);

    // Replaying a description draws the same frame.
    engine::NullPresenter replay(320, 200);
    replay.Present(frame);
    EXPECT_EQ(replay.lastFrame(), frame);
}

TEST(NullPresenter, MisuseIsAnError) {
    engine::NullPresenter presenter;
    EXPECT_THROW(presenter.FillRect({}, {}, {}), std::logic_error);
    EXPECT_THROW(presenter.EndFrame(), std::logic_error);
    // This frame stays open, so the second BeginFrame and ReadPixels below both meet a frame in
    // progress.
    presenter.BeginFrame(engine::Color::Black());
    EXPECT_THROW(presenter.BeginFrame(engine::Color::Black()), std::logic_error);
    EXPECT_THROW(presenter.ReadPixels(), std::logic_error);
    // A zero width is refused on construction.
    EXPECT_THROW(engine::NullPresenter(0, 5), std::invalid_argument);
}

}  // namespace
