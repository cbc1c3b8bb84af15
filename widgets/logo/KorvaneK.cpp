/*
 * Turns an SVG path into centred triangles and shows them moving, either stepped live by a worker
 * thread or replayed from a recording. SetupAnimation chooses the source through m_PlaybackIndex:
 * -2 means live, and from -1 upwards it tells how far the replay has come. In live mode the thread
 * computes a step, the timer callback publishes it and asks for a repaint, and paint signals
 * m_Painted, which lets the thread go on. In recorded mode the callback writes the steps straight
 * into the shapes.
 */
#include "widgets/logo/KorvaneK.h"

#include "widgets/logo/KR_Anim2.h"
#include "widgets/logo/KR_Anim3.h"
#include "widgets/logo/KR_Anim4.h"
#include "widgets/logo/KorvaneKAssets.h"

namespace
{
constexpr int kFramePeriodMs = 20;
constexpr int kMinStepIntervalMs = 30;
constexpr int kThreadStopTimeoutMs = 5000;
} // namespace

KorvaneK::KorvaneK(const juce::String& name) : KorvaneK(name, juce::String(KorvaneKAssets::logoSvg)) {}

KorvaneK::KorvaneK(const juce::String& name, const juce::String& logoSvg) : SharedTimer(name)
{
    setInterceptsMouseClicks(false, false);
    _ParseLogo(logoSvg);
}

KorvaneK::~KorvaneK()
{
    // The exit flag is set before the signal, so a thread woken from m_Painted sees it and leaves.
    // The join comes before the lock is taken, because the thread needs that lock to finish a step
    // and would otherwise block until the timeout.
    stop();
    m_Thread.signalThreadShouldExit();
    m_Painted.signal();
    m_Thread.stopThread(kThreadStopTimeoutMs);
    const juce::ScopedLock sl(m_Lock);
    m_Animation.reset();
    m_Shapes.clear();
    m_Recording.Clear();
    m_Layer.reset();
}

// Splits the path data at spaces and expects tokens such as M12,34: one command letter, x, a comma
// and y. The third point of a run completes a triangle, a fourth counts only towards the extent,
// and further ones are skipped until Z. Without a path or its closing quote the logo stays empty.
void KorvaneK::_ParseLogo(const juce::String& svg)
{
    const int pathAt = svg.indexOf("<path d=");
    if (pathAt < 0)
        return;
    const int open = svg.indexOfChar(pathAt, '"');
    const int close = open >= 0 ? svg.indexOfChar(open + 1, '"') : -1;
    if (close < 0)
        return;

    juce::StringArray tokens;
    tokens.addTokens(svg.substring(open + 1, close), " ", {});
    tokens.removeEmptyStrings();

    juce::Point<float> points[4];
    int i = 0;
    for (auto& token : tokens)
    {
        if (token == "Z")
        {
            i = 0;
            continue;
        }
        const int comma = token.indexOfChar(',');
        if (comma < 0 || i > 3)
            continue;
        const float x = token.substring(1, comma).getFloatValue();
        const float y = token.substring(comma + 1).getFloatValue();
        points[i] = { x, y };
        m_MaxX = juce::jmax(m_MaxX, x);
        m_MaxY = juce::jmax(m_MaxY, y);
        if (i == 2)
        {
            auto* path = m_Paths.add(new juce::Path());
            path->addTriangle(points[0], points[1], points[2]);
        }
        ++i;
    }

    // Moves the middle of the extent to the origin, taking the drawing to start at 0,0. With an
    // extent of 200 by 100, the point 200,100 lands at 100,50.
    for (auto* path : m_Paths)
        path->applyTransform(juce::AffineTransform::translation(-m_MaxX / 2.0f, -m_MaxY / 2.0f));
}

juce::Rectangle<float> KorvaneK::GetPathBounds(int index) const
{
    const auto* path = m_Paths[index];
    return path != nullptr ? path->getBounds() : juce::Rectangle<float>();
}

void KorvaneK::resized()
{
    // Once a size is fixed, later layouts only recentre the logo. One scale, taken from the width,
    // serves both axes: size 100 and extent 200 give 0.5.
    if (m_Size == 0.0f)
        m_Size = (float) juce::jmin(getWidth(), getHeight());
    const float s = m_MaxX > 0.0f ? m_Size / m_MaxX : 0.0f;
    m_Transform = juce::AffineTransform(s, 0.0f, (float) (getWidth() / 2), 0.0f, s, (float) (getHeight() / 2));
}

bool KorvaneK::SetupAnimation(int number)
{
    stop();
    bool recorded = false;
    {
        const juce::ScopedLock sl(m_Lock);
        m_Recording.m_PlaybackIndex = -2;
        m_Recording.Clear();

        if (number == 4)
        {
            m_Animation = std::make_unique<KR_Anim4>(this);
        }
        else if (number == 3)
        {
            m_Animation = std::make_unique<KR_Anim3>(this);
            m_Recording.Read(KorvaneKAssets::g_anim3_tmp, KorvaneKAssets::g_anim3_tmpSize, s_RecordedFrames);
            m_Recording.m_PlaybackIndex = -1;
            recorded = true;
        }
        else
        {
            m_Animation = std::make_unique<KR_Anim2>(this);
        }

        m_FrameReady = false;
        m_Shapes.clear();
        m_Animation->Init();
        // A thread started here waits at m_Lock for its first step until the set-up is finished.
        if (m_Recording.m_PlaybackIndex == -2)
            m_Thread.startThread();

        // Shows the first state at once instead of after a timer period. The callback takes m_Lock
        // again, which works because juce::CriticalSection is re-entrant.
        sharedTimerCallback();
        startTimeLoop(kFramePeriodMs);
    }
    return recorded;
}

// Slot 0 of a step belongs to the layer, so shape k reads slot k + 1. A shape's slot holds fill,
// stroke, then six matrix values from 2; the layer's holds opacity, then its matrix from 1.
void KorvaneK::_ApplyRecordedStep(const AnimationRecorder::Step& step)
{
    auto transformOf = [&step](int shape, int first) {
        return juce::AffineTransform(step.Get(shape, first).AsFloat(), step.Get(shape, first + 1).AsFloat(),
                                     step.Get(shape, first + 2).AsFloat(), step.Get(shape, first + 3).AsFloat(),
                                     step.Get(shape, first + 4).AsFloat(), step.Get(shape, first + 5).AsFloat());
    };

    for (int k = 0; k < m_Shapes.size(); ++k)
    {
        auto* shape = m_Shapes.getUnchecked(k);
        shape->m_fill = step.Get(k + 1, 0).AsInt();
        shape->m_stroke = step.Get(k + 1, 1).AsInt();
        shape->m_transform = transformOf(k + 1, 2);
    }
    if (m_Layer != nullptr)
    {
        m_Layer->m_opacity = step.Get(0, 0).AsFloat();
        m_Layer->m_transform = transformOf(0, 1);
    }
}

void KorvaneK::sharedTimerCallback()
{
    bool ended = false;
    {
        const juce::ScopedLock sl(m_Lock);
        if (m_Recording.m_PlaybackIndex == -2)
        {
            for (auto* shape : m_Shapes)
                shape->Publish();
            if (m_Layer != nullptr)
                m_Layer->Publish();
        }
        else if (m_Recording.m_PlaybackIndex < m_Recording.GetStepCount() - 1)
        {
            // From -1, a recording of three steps applies 0, 1 and 2 in three calls; the fourth
            // finds 2 < 2 false and ends the replay.
            ++m_Recording.m_PlaybackIndex;
            _ApplyRecordedStep(m_Recording.GetStep(m_Recording.m_PlaybackIndex));
            m_FrameReady = true;
        }
        else
        {
            ended = true;
            m_FrameReady = true;
            // The last frame stays applied to the shapes; the next set-up reads the frames anew.
            m_Recording.Clear();
        }
    }
    if (ended)
        sendChangeMessage();
    repaint();
}

void KorvaneK::MyThread::run()
{
    juce::uint32 lastFrame = 0;
    while (! threadShouldExit())
    {
        {
            const juce::ScopedLock sl(m_Owner->m_Lock);
            if (m_Owner->m_Animation == nullptr)
                return;
            m_Owner->m_Animation->Animate(false);
            m_Owner->m_FrameReady = true;
        }

        const juce::uint32 now = juce::Time::getMillisecondCounter();
        // Unsigned subtraction keeps the interval right when the millisecond counter wraps. If 12
        // ms have passed, the thread sleeps for the other 18; a lastFrame of zero marks the first
        // pass, which does not sleep.
        if (lastFrame != 0 && now - lastFrame < (juce::uint32) kMinStepIntervalMs)
            juce::Thread::sleep((int) (kMinStepIntervalMs - (now - lastFrame)));
        lastFrame = juce::Time::getMillisecondCounter();

        // One step per paint: wait until the logo has been drawn (or the thread is told to stop).
        while (! threadShouldExit() && ! m_Owner->m_Painted.wait(100))
        {
        }
    }
}

void KorvaneK::paint(juce::Graphics& g)
{
    {
        const juce::ScopedLock sl(m_Lock);
        if (m_FrameReady)
        {
            const juce::Point<float> centre((float) (getWidth() / 2), (float) (getHeight() / 2));
            if (m_Layer != nullptr && m_Layer->m_opacity != 0.0f && m_Layer->m_image.isValid())
            {
                const juce::Graphics::ScopedSaveState state(g);
                g.setOpacity(juce::jlimit(0.0f, 1.0f, m_Layer->m_opacity));
                const juce::Rectangle<float> own = m_Layer->m_image.getBounds().toFloat();
                const juce::Rectangle<float> area =
                    own.withCentre({ 0.0f, 0.0f }).transformedBy(m_Layer->m_transform).translated(centre.x, centre.y);
                g.drawImage(m_Layer->m_image, area, juce::RectanglePlacement::centred);
            }

            for (auto* shape : m_Shapes)
            {
                const juce::Path* path = m_Paths[shape->m_pathIndex];
                if (path == nullptr)
                    continue;
                // Outlines are measured in pixels, so the path is placed before it is stroked.
                juce::Path placed(*path);
                placed.applyTransform(shape->m_transform.followedBy(m_Transform));
                // Opaque black stands for no fill. Without a stroke as well, the triangle falls
                // back to a thin grey outline and so stays visible.
                if (shape->m_fill != KR_Triangle::s_OpaqueBlack)
                {
                    g.setColour(juce::Colour(shape->m_fill));
                    g.fillPath(placed);
                }
                if (shape->m_stroke != 0)
                {
                    g.setColour(juce::Colour(shape->m_stroke));
                    g.strokePath(placed, juce::PathStrokeType(2.0f));
                }
                else if (shape->m_fill == KR_Triangle::s_OpaqueBlack)
                {
                    g.setColour(juce::Colours::grey);
                    g.strokePath(placed, juce::PathStrokeType(1.0f));
                }
            }
        }
    }
    // Signalled even when no frame was ready, since the thread waits for a paint and not for a
    // drawn frame.
    m_Painted.signal();
}
