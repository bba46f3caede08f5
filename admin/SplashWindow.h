#pragma once
// The picture shown while the main window is created: 470 x 275, centred on the
// screen, gone after its time or at the first key or mouse-button press anywhere
// in the program. It deletes itself when it closes.

#include <chrono>

#include <QPointer>
#include <QTimer>
#include <QWidget>

class CSplashWindow : public QWidget {
public:
    static constexpr int kWidth = 470;
    static constexpr int kHeight = 275;

    // `repaint`, when given, is repainted once the splash has gone.
    explicit CSplashWindow(QWidget* repaint = nullptr, std::chrono::milliseconds lifetime = std::chrono::seconds(5));
    ~CSplashWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_repaint;
    QTimer m_timer;
};
