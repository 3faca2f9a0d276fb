# The inquiry box's border once more at 125 % (the scale is read once, as the program starts):
# there the box's edges fall between device pixels.
add_test(NAME MailInquiry.InquiryBoxShowsItsBorderAllRound.at125percent
  COMMAND test_shell_ui --gtest_filter=MailInquiry.InquiryBoxShowsItsBorderAllRound)
set_tests_properties(MailInquiry.InquiryBoxShowsItsBorderAllRound.at125percent PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=1.25" TIMEOUT 300 LABELS window)
