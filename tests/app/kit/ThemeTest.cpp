/*
 * Loads, checks and applies style sheets: the default theme on a real dialog, the rewriting of
 * url() names, the check of braces, strings and comments, and the refusal of unusable files. When
 * Theme::apply fails, the widget keeps the sheet it had, and the error names both the path and the
 * reason.
 */
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/kit/Theme.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace app {
namespace {

TEST(ThemeTest, TheShippedThemeMakesADarkReadableScreen) {
  const Theme::Result theme = Theme::load(Theme::default_path());
  ASSERT_TRUE(theme) << theme.error();
  EXPECT_TRUE(Theme::check(*theme));

  QDialog root;
  root.resize(200, 80);
  auto* layout = new QVBoxLayout(&root);
  auto* label = new QLabel("health", &root);
  auto* button = new QPushButton("ready", &root);
  layout->addWidget(label);
  layout->addWidget(button);
  ASSERT_TRUE(Theme::apply(root));
  // A widget takes its style sheet fonts and colours when it is polished, which otherwise happens
  // on first show. This dialog is never shown, so polishing is forced before the fonts and palette
  // are read.
  root.ensurePolished();
  label->ensurePolished();
  button->ensurePolished();

  EXPECT_EQ(label->font().family(), Theme::UI_FONT_FAMILY);
  EXPECT_EQ(button->font().family(), Theme::UI_FONT_FAMILY);
  const QColor text = label->palette().color(QPalette::WindowText);
  const QImage image = root.grab().toImage();
  // One pixel in from the corner lies in the layout's margin, clear of the label and the button.
  // Lightness runs from 0 to 255.
  const QColor background = image.pixelColor(1, 1);
  EXPECT_GT(text.lightness(), 200);
  EXPECT_LT(background.lightness(), 50);
}

TEST(ThemeTest, PlainFileNamesInUrlsComeFromTheThemesFolder) {
  // A bare file name gets the folder, quoted or not, and comes out quoted. A parent step, an
  // absolute path and a leading dot stay as written.
  const QString sheet =
      "a { image: url(arrow-up.xpm); } b { image: url(\"x.png\"); } "
      "c { image: url(../secret.png); } d { image: url(/abs/y.png); } e { image: url(.hidden); }";
  const QString resolved = Theme::resolve_urls(sheet, "/data/themes");
  EXPECT_EQ(resolved,
            "a { image: url(\"/data/themes/arrow-up.xpm\"); } b { image: url(\"/data/themes/x.png\"); } "
            "c { image: url(../secret.png); } d { image: url(/abs/y.png); } e { image: url(.hidden); }");
}

TEST(ThemeTest, ASheetMustHoldTogether) {
  const std::pair<const char*, const char*> cases[] = {
      {"QLabel { color: red; }", ""},
      {"/* { */ QLabel[text=\"}\"] { color: red; }", ""},
      {"QLabel { color: red;", "missing '}' at the end"},
      {"QLabel { color: red; }\n}", "unexpected '}' on line 2"},
      {"QLabel { color: red; } /* open", "unterminated comment from line 1"},
      {"QLabel[text=\"open] { }\nQPushButton { }", "unterminated string on line 1"},
  };
  for (const auto& [sheet, problem] : cases) {
    SCOPED_TRACE(sheet);
    const engine::Expected<void> checked = Theme::check(sheet);
    EXPECT_EQ(checked.ok(), *problem == '\0');
    EXPECT_EQ(checked.error(), problem);
  }
}

TEST(ThemeTest, ARefusedThemeLeavesTheCurrentLook) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path folder(dir.path().toStdString());
  ASSERT_TRUE(engine::write_file_atomic(folder / "broken.qss", "QLabel { color: red;"));
  // One byte over the limit, and spaces only, so nothing but the size can be the ground for
  // refusal.
  ASSERT_TRUE(engine::write_file_atomic(folder / "huge.qss", std::string(Theme::MAX_THEME_BYTES + 1, ' ')));

  const std::pair<std::filesystem::path, const char*> cases[] = {
      {folder / "missing.qss", "not readable"},
      {folder / "broken.qss", "missing '}'"},
      {folder / "huge.qss", "larger than"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path.string());
    QWidget root;
    root.setStyleSheet("QLabel { color: #123456; }");
    engine::LogCapture log;
    const Theme::Result result = Theme::apply(root, path);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error().find(path.string()), std::string::npos) << result.error();
    EXPECT_NE(result.error().find(reason), std::string::npos) << result.error();
    EXPECT_TRUE(log.contains("Theme: cannot use theme"));
    EXPECT_EQ(root.styleSheet(), "QLabel { color: #123456; }");
  }
}

}  // namespace
}  // namespace app
