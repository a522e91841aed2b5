/*
 * Paints each caption twice onto equal canvases, once with the painter's own drawText and once
 * through LaidOutText, and compares the whole images for equality. The helpers share one painter
 * set-up and one order of draws, shadow first and text over it, so a difference can come only from
 * how the text was laid out or drawn. Where pixels alone cannot tell a kept layout from a fresh
 * one, the tests also ask last_draw_kept(), which has to be read straight after the draw in
 * question.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QThread>

#include <memory>

#include "app/kit/LaidOutText.h"

namespace app {
namespace {

struct Case {
  const char* name;
  QString text;
  // In painter units, before the scale: at scale 2.0 a box of 80 by 34 at (20, 30) covers device
  // pixels 40 to 200 across and 60 to 128 down, inside the 260 by 160 canvas.
  QRectF box;
  int flags;
  int pixel_size;
  bool bold;
  double scale;
};

// The readouts over the ghost and the HUD's captions, and the edges of the painter's own layout: a
// line that leaves the box, lines past its bottom, trailing and leading spaces, a fractional scale.
const Case CASES[] = {
    {"ready_readout", "Ready in 10f", QRectF(20, 30, 80, 34), Qt::AlignHCenter | Qt::AlignBottom, 9, false,
     2.0},
    {"three_lines", "Ready in 4f\nHit on 7f\nBlock +2", QRectF(20.5, 30.25, 80, 34),
     Qt::AlignHCenter | Qt::AlignBottom, 9, false, 2.0},
    {"lines_past_the_bottom", "one\ntwo\nthree\nfour\nfive", QRectF(10, 10, 60, 20), Qt::AlignCenter, 9,
     false, 2.0},
    {"wider_than_box", "A caption much wider than its box", QRectF(15, 40, 50, 12), Qt::AlignCenter, 9, true,
     1.0},
    {"right_top_spaces", "  x 12  ", QRectF(5, 5, 90, 14), Qt::AlignRight | Qt::AlignTop, 8, true, 1.5},
    {"left_vcenter_blank_line", "Fuel\n\n-3", QRectF(30, 8, 70, 40), Qt::AlignLeft | Qt::AlignVCenter, 16,
     false, 2.0},
    {"carriage_return", "a\rb\nc", QRectF(8, 8, 40, 30), Qt::AlignHCenter | Qt::AlignTop, 9, false, 1.0},
    {"no_alignment", "Interrupt", QRectF(12.75, 22.5, 70, 16), 0, 9, false, 2.0},
};

QImage canvas() {
  QImage image(260, 160, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(24, 26, 36));
  return image;
}

void set_up(QPainter& p, const Case& c, const QColor& pen) {
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(c.scale, c.scale);
  QFont font = p.font();
  font.setPixelSize(c.pixel_size);
  font.setBold(c.bold);
  p.setFont(font);
  p.setPen(pen);
}

// With whole_pixels the text goes through drawText's integer rectangle overload. toRect() rounds,
// so this is a fair reference only for a box already on whole pixels.
QImage direct(const Case& c, bool whole_pixels = false) {
  QImage image = canvas();
  QPainter p(&image);
  set_up(p, c, QColor(0, 0, 0, 180));
  if (whole_pixels) {
    p.drawText(c.box.toRect().translated(1, 1), c.flags, c.text);
    p.setPen(QColor(250, 200, 90));
    p.drawText(c.box.toRect(), c.flags, c.text);
    return image;
  }
  p.drawText(c.box.translated(1, 1), c.flags, c.text);
  p.setPen(QColor(250, 200, 90));
  p.drawText(c.box, c.flags, c.text);
  return image;
}

// The readout's two draws (shadow and text) from one kept layout.
QImage kept(const Case& c, LaidOutText& text) {
  QImage image = canvas();
  QPainter p(&image);
  set_up(p, c, QColor(0, 0, 0, 180));
  // The shadow's offset is scaled too: one unit is two device pixels at scale 2.0. The second draw
  // differs only in pen and position, neither of which may force a new layout.
  text.draw(p, c.box.translated(1, 1), c.flags, c.text);
  p.setPen(QColor(250, 200, 90));
  text.draw(p, c.box, c.flags, c.text);
  return image;
}

TEST(LaidOutTextTest, KeptLayoutDrawsThePaintersPixels) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    LaidOutText text;
    const QImage expected = direct(c);
    EXPECT_EQ(kept(c, text), expected);
    EXPECT_TRUE(text.last_draw_kept());
    // Again from the layout kept by the first frame.
    EXPECT_EQ(kept(c, text), expected);
    // A box on whole pixels is the painter's integer box (the HUD's rectangles).
    if (QRectF(c.box.toRect()) == c.box) {
      EXPECT_EQ(kept(c, text), direct(c, true));
    }
  }
}

TEST(LaidOutTextTest, ANewTextFontOrFlagsIsLaidOutAgain) {
  LaidOutText text;
  Case c = CASES[1];
  // Fills the layout with the old text first, so that each change below meets a stale one. The
  // changes add up, one property at a time.
  kept(c, text);
  c.text = "Ready in 12f\nHit on 3f";
  EXPECT_EQ(kept(c, text), direct(c));
  c.pixel_size = 12;
  EXPECT_EQ(kept(c, text), direct(c));
  c.flags = Qt::AlignLeft | Qt::AlignTop;
  EXPECT_EQ(kept(c, text), direct(c));
  c.bold = true;
  EXPECT_EQ(kept(c, text), direct(c));
}

TEST(LaidOutTextTest, WhatItDoesNotKeepThePainterDraws) {
  struct Other {
    const char* name;
    int flags;
    QString text;
  };
  const Other others[] = {
      {"word_wrap", Qt::AlignCenter | Qt::TextWordWrap, "a caption that wraps in its box"},
      {"mnemonic", Qt::AlignCenter | Qt::TextShowMnemonic, "&Quit"},
      {"tab", Qt::AlignLeft | Qt::TextExpandTabs, "a\tb"},
      {"dont_clip", Qt::AlignCenter | Qt::TextDontClip, "A caption much wider than its box"},
  };
  for (const Other& o : others) {
    SCOPED_TRACE(o.name);
    // Only the box, font size, weight and scale of this case matter here, as its flags and text
    // are replaced.
    Case c = CASES[3];
    c.flags = o.flags;
    c.text = o.text;
    LaidOutText text;
    EXPECT_EQ(kept(c, text), direct(c));
    // Matching pixels would not show which path drew them.
    EXPECT_FALSE(text.last_draw_kept());
  }
}

TEST(LaidOutTextTest, AnotherThreadsDrawIsThePaintersOwn) {
  const Case& c = CASES[1];
  LaidOutText text;
  const QImage expected = direct(c);
  EXPECT_EQ(kept(c, text), expected);
  QImage drawn;
  // Starts as true so that the false expected below must come from the other thread.
  bool kept_there = true;
  std::unique_ptr<QThread> pool(QThread::create([&] {
    drawn = kept(c, text);
    kept_there = text.last_draw_kept();
  }));
  pool->start();
  // Waiting keeps the two threads from using the layout at once and makes both results ready to
  // read.
  pool->wait();
  EXPECT_EQ(drawn, expected);
  EXPECT_FALSE(kept_there);
  // Its own thread still draws from the kept lines.
  EXPECT_EQ(kept(c, text), expected);
  EXPECT_TRUE(text.last_draw_kept());
}

}  // namespace
}  // namespace app
