/*
 * Runs a Viterbi search over pitch candidates as frames arrive. Add extends the best sum into each
 * candidate of the new frame and stores a link to its predecessor; settling follows those links
 * back and appends the oldest frames' choices to the contour. Frames must come in time order, with
 * Finish last to flush those still open. Only the contour's Hertz and Strength are filled here.
 */
#include "VoiceAnalysis/PitchPath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ReferenceStepSeconds = 0.01; // the step the path costs are given for

} // namespace

TPitchPath::TPitchPath(const TPitchSettings& settings, double ceilingHz, double stepSeconds)
    : FCeilingHz(ceilingHz)
    , FSilenceThreshold(settings.SilenceThreshold)
    , FVoicingThreshold(settings.VoicingThreshold)
    , FOctaveCost(settings.OctaveCost)
    , FOctaveJumpCost(settings.OctaveJumpCost * ReferenceStepSeconds / stepSeconds)
    , FVoicedUnvoicedCost(settings.VoicedUnvoicedCost * ReferenceStepSeconds / stepSeconds)
{
}

void TPitchPath::Add(const TPitchFrame& frame, double intensity)
{
    // With thresholds 0.03 and 0.45 the divisor is about 0.0207: silence lacks 2, making unvoiced
    // worth 2.45, and from an intensity of about 0.041 nothing is lacking.
    const double lacking = FSilenceThreshold <= 0 ? 0.0
                                                  : 2.0 - intensity / (FSilenceThreshold / (1.0 + FVoicingThreshold));
    const double unvoicedStrength = FVoicingThreshold + std::max(0.0, lacking);
    const std::size_t count = frame.Candidates.size();
    FNext.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const TPitchCandidate& candidate = frame.Candidates[i];
        FNext[i] = voiced(candidate.Hertz) ? candidate.Strength - FOctaveCost * std::log2(FCeilingHz / candidate.Hertz)
                                           : unvoicedStrength;
    }
    TOpenFrame open{frame.Candidates, std::vector<std::uint16_t>(count, 0)};
    if (!FOpen.empty()) {
        const std::vector<TPitchCandidate>& before = FOpen.back().Candidates;
        for (std::size_t i = 0; i < count; ++i) {
            const double now = frame.Candidates[i].Hertz;
            const bool nowVoiced = voiced(now);
            // Lower than any real sum, so the first predecessor is taken; the strict comparison
            // below then keeps the earliest of equals.
            double best = -1e30;
            std::size_t from = 0;
            for (std::size_t j = 0; j < before.size(); ++j) {
                const double then = before[j].Hertz;
                const bool thenVoiced = voiced(then);
                const double transition = nowVoiced != thenVoiced ? FVoicedUnvoicedCost
                    : nowVoiced                                   ? FOctaveJumpCost * std::abs(std::log2(then / now))
                                                                  : 0.0;
                const double value = FDelta[j] - transition + FNext[i];
                if (value > best) {
                    best = value;
                    from = j;
                }
            }
            FNext[i] = best;
            open.Previous[i] = std::uint16_t(from);
        }
    }
    // FDelta must match the candidates of FOpen's last frame, so the swap and the push belong
    // together.
    std::swap(FDelta, FNext);
    FOpen.push_back(std::move(open));
    if (FOpen.size() % SettleEvery == 0)
        settleWhereMerged();
    if (FOpen.size() > MostOpenFrames) {
        const auto best = std::max_element(FDelta.begin(), FDelta.end()) - FDelta.begin();
        settle(MostOpenFrames / 2, FOpen.size() - 1, std::size_t(best));
    }
}

void TPitchPath::settleWhereMerged()
{
    // Follow every candidate of the newest frame back until their paths meet.
    std::vector<char> reached(FOpen.back().Candidates.size(), 1);
    std::vector<char> before;
    for (std::size_t frame = FOpen.size() - 1; frame > 0; --frame) {
        const TOpenFrame& open = FOpen[frame];
        // Marks the candidates of the preceding frame that some surviving path uses; duplicates
        // count once.
        before.assign(FOpen[frame - 1].Candidates.size(), 0);
        std::size_t count = 0, only = 0;
        for (std::size_t i = 0; i < reached.size(); ++i)
            if (reached[i] && !before[open.Previous[i]]) {
                before[open.Previous[i]] = 1;
                ++count;
                only = open.Previous[i];
            }
        // The first meeting found going back is the latest, so it frees the most frames. If it
        // lies at frame 20 of 0 to 31, frames 0 to 19 are settled and 12 stay open, the newest
        // among them, which keeps FDelta valid.
        if (count == 1) {
            settle(frame, frame - 1, only);
            return;
        }
        reached.swap(before);
    }
}

void TPitchPath::settle(std::size_t frames, std::size_t last, std::size_t candidate)
{
    std::vector<TPitchCandidate> path(last + 1);
    // Links point only backwards, so the walk starts at `last` even when fewer frames are handed
    // on; `frames` may be at most last + 1. Frame 0's link is read but never followed.
    for (std::size_t frame = last + 1; frame-- > 0;) {
        path[frame] = FOpen[frame].Candidates[candidate];
        candidate = FOpen[frame].Previous[candidate];
    }
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const TPitchCandidate& chosen = path[frame];
        FContour.Hertz.push_back(voiced(chosen.Hertz) ? chosen.Hertz : 0.0);
        FContour.Strength.push_back(float(chosen.Strength));
    }
    FOpen.erase(FOpen.begin(), FOpen.begin() + std::ptrdiff_t(frames));
}

void TPitchPath::Finish()
{
    if (FOpen.empty())
        return;
    // The first of equals wins, as in Praat.
    const auto best = std::max_element(FDelta.begin(), FDelta.end()) - FDelta.begin();
    settle(FOpen.size(), FOpen.size() - 1, std::size_t(best));
    FDelta.clear();
}
