// participant.h — what takes part in a run's frame iteration besides the engine (app/player.h):
// the stop rules, the input script, the window, the bot, the downloads, memory stats, the trace,
// the pacing, the timing line and the snapshot. All are of this one kind; each overrides the hooks
// it needs, and a run that has no use for one simply does not list it, so the iteration never asks
// whether a participant is there.
//
// Each hook is called on every listed participant, in the run's order (GameRun::list_participants,
// app/player.cpp).
#pragma once

#include <cstdint>

namespace flick {

class Engine;

class Participant {
 public:
  virtual ~Participant() = default;
  // Before a frame, before its length is taken: false ends the run here (a limit reached, the bot
  // done, a signal). `frames`: the frames run so far.
  virtual bool go_on(const Engine& /*engine*/, std::int64_t /*frames*/) { return true; }
  // Before the frame runs, with its start in unscaled microseconds: the frame's input, the
  // downloads due. False ends the run before the frame (the window was closed).
  virtual bool before_frame(Engine& /*engine*/, std::int64_t /*frame_start*/) { return true; }
  // After the frame ran: the picture shown, what is measured, the wait for the next frame.
  virtual void after_frame(Engine& /*engine*/) {}
  // Once, after the last frame (the game has been told it quits), with the number of frames run:
  // what the run leaves behind. Returns 0, or the exit code this participant gives the run (the
  // first non-zero one counts).
  virtual int finish(Engine& /*engine*/, std::int64_t /*frames*/) { return 0; }
};

}  // namespace flick
