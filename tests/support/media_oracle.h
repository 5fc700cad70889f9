#pragma once
// The media oracle: what the ffmpeg command line, never our own engine, says of an output.
// Every output test judges the file's content with it:
//   decodesCleanly(out)                                  no decoder complaint on any stream
//   framesMatch(out, framesOf(src, 25, 50))              every frame's PSNR and SSIM against the
//   framesMatch(out, makeReference(dir, "ref", {...}))   source frames or an ffmpeg-made reference
//   showsSourceFrames(mapFrames(out, src), 25, 50)       no frame lost, doubled or foreign
//   showsRuns(shownRuns(out, m), sourceRuns(...), m, t)  which picture is on screen from when to when
//   soundThroughout(soundLevels(out), 0.0, 1.0)          sound and silence per 100 ms window
//   keepsDisplayShape(out, matrixReference(row))         the shown shape and the upright frames
//   sameShownShape(displayedShape(out), displayedShape(src))  the shown shape alone
//   declaredLengthIsDecoded(out)                         the length it declares is the one it holds
//   piecesFollowEachOther(locateSoundPieces(...))        sound pieces found in the source, no gap
//   videoBitRate(out, 25) >= 0.8 * videoBitRate(src, 25) bits a second its pictures take
//   showsRuns(shownRuns(out, mapped), sourceRuns(frameTimesOf(src), videoEndOf(src), 4, 12), mapped, 1.0 / 30)
//                                                        which picture is on screen from when to when
// Each check is also a plain result (DecodeCheck, FrameComparison, FrameMapping, SoundLevels,
// ShapeCheck, LengthCheck, SoundPieces, DisplayRuns)
// whose describe() names the failing frame or window and its figure.
#include "tests/support/oracle/decode_check.h"
#include "tests/support/oracle/declared_length.h"
#include "tests/support/oracle/display_runs.h"
#include "tests/support/oracle/decoded_frames.h"
#include "tests/support/oracle/display_runs.h"
#include "tests/support/oracle/display_shape.h"
#include "tests/support/oracle/field_check.h"
#include "tests/support/oracle/frame_compare.h"
#include "tests/support/oracle/frame_mapping.h"
#include "tests/support/oracle/sound_levels.h"
#include "tests/support/oracle/sound_pieces.h"
#include "tests/support/oracle/video_bit_rate.h"
