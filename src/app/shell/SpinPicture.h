#pragma once
// One picture of the start-up spinner: an image drawn centred and squeezed horizontally by a signed
// scale, so a run of scales from 1 through 0 to -1 looks like a coin turning over.

#include <QImage>
#include <QWidget>

namespace app {

class SpinPicture : public QWidget {
  Q_OBJECT

 public:
  explicit SpinPicture(QImage image, QWidget* parent = nullptr);

  void set_scale_x(double scale);
  double scale_x() const { return scale_x_; }
  const QImage& image() const { return image_; }

  // Our own coin faces: 0 the front, 1 the back. Drawn in code at the given size.
  static QImage make_face(int side, int size);

  QSize sizeHint() const override { return image_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  double scale_x_ = 1.0;
};

}  // namespace app
