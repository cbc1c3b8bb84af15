#pragma once

#include "foundation/SharedTimer.h"
#include "widgets/logo/AnimationRecorder.h"
#include "widgets/logo/KR_AnimBase.h"
#include "widgets/logo/KR_Triangle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The maker's animated logo, a figure of triangles. A frame thread steps the current animation into the
    shapes' next states (at most one step per 30 ms and per paint); a 20 ms shared timer publishes them, or
    plays the recorded start-up animation, and repaints. The change message tells the owner that a recording
    has ended. Built, set up and painted on the message thread; the shapes, layer, animation and recording are
    touched only under GetLock(). */
class KorvaneK : public juce::Component, public SharedTimer, public juce::ChangeBroadcaster
{
public:
    /** The name is the shared timer's. Builds the paths from the built-in logo. */
    explicit KorvaneK(const juce::String& name);
    /** The same with another logo (an SVG holding one path of closed triangles). */
    KorvaneK(const juce::String& name, const juce::String& logoSvg);
    ~KorvaneK() override;

    /** 4 the progress bar, 3 the recorded start-up animation (true when it was loaded), anything else the
        spinner. */
    bool SetupAnimation(int number);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void sharedTimerCallback() override;

    /** The width the logo's extent is drawn at; 0 takes the smaller side at the first layout. */
    void SetSize(float size) { m_Size = size; }
    float GetSize() const { return m_Size; }

    juce::CriticalSection& GetLock() { return m_Lock; }
    KR_AnimBase* GetAnimation() const { return m_Animation.get(); }
    juce::OwnedArray<KR_Triangle>& GetShapes() { return m_Shapes; }
    KR_Image* GetLayer() const { return m_Layer.get(); }
    void SetLayer(std::unique_ptr<KR_Image> layer) { m_Layer = std::move(layer); }

    int GetPathCount() const { return m_Paths.size(); }
    const juce::Path* GetPath(int index) const { return m_Paths[index]; }
    juce::Rectangle<float> GetPathBounds(int index) const;
    juce::Point<float> GetExtent() const { return { m_MaxX, m_MaxY }; }
    const juce::AffineTransform& GetLogoTransform() const { return m_Transform; }

    bool IsFrameReady() const { return m_FrameReady; }
    int GetPlaybackIndex() const { return m_Recording.m_PlaybackIndex; }
    int GetRecordedStepCount() const { return m_Recording.GetStepCount(); }
    bool IsThreadRunning() const { return m_Thread.isThreadRunning(); }

    /** The number of recorded frames the start-up animation holds. */
    static constexpr int s_RecordedFrames = 200;

    class MyThread : public juce::Thread
    {
    public:
        explicit MyThread(KorvaneK* owner) : juce::Thread("KorvaneK::MyThread"), m_Owner(owner) {}
        void run() override;

    private:
        KorvaneK* m_Owner;
    };

private:
    void _ParseLogo(const juce::String& svg);
    void _ApplyRecordedStep(const AnimationRecorder::Step& step);

    juce::OwnedArray<juce::Path> m_Paths;
    float m_MaxX = 0.0f;
    float m_MaxY = 0.0f;
    float m_Size = 0.0f;
    juce::AffineTransform m_Transform;
    juce::CriticalSection m_Lock; // guards animation, shapes, layer, recording and frame ready
    std::unique_ptr<KR_AnimBase> m_Animation;
    juce::OwnedArray<KR_Triangle> m_Shapes;
    std::unique_ptr<KR_Image> m_Layer;
    bool m_FrameReady = false;
    MyThread m_Thread { this };
    juce::WaitableEvent m_Painted; // auto-reset: a paint given while the thread is busy is kept for its next wait
    AnimationRecorder m_Recording;

    JUCE_DECLARE_NON_COPYABLE(KorvaneK)
};
