/*
 * Builds lesson titles and descriptions from fixed tables, with the grade, subject and lesson
 * number as the only inputs. Both public functions look up the topic through the same helper, so a
 * lesson's title and description always name the same one. Remainders pick the topic, the title's
 * form and the sentences, so any lesson number from 1 up gets a text and the tables repeat when
 * they run out. The tables are built on first use and then shared by reference.
 */
#include "LessonTexts.h"

#include "SiteIdentifiers.h"

#include <QStringList>
#include <QVector>

namespace demo_site {

using site_identifiers::grades;
using site_identifiers::subjects;

namespace {

// Lesson topics by subject, in the order of subjects(), each list from the lower grades'
// topics to the higher ones.
const QVector<QStringList> &topics()
{
    // Rows are found by subject index alone, so a subject that is added or moved in subjects()
    // needs the same change here. Rows may differ in length, but none may be empty: the length is
    // the divisor when a topic is picked.
    static const QVector<QStringList> table = {
        {QStringLiteral("春"), QStringLiteral("荷花"), QStringLiteral("秋天的雨"),
         QStringLiteral("古诗二首"), QStringLiteral("小蝌蚪找妈妈"), QStringLiteral("草船借箭"),
         QStringLiteral("桂林山水"), QStringLiteral("少年闰土"), QStringLiteral("背影")},
        {QStringLiteral("分数的初步认识"), QStringLiteral("两位数加减法"),
         QStringLiteral("认识图形"), QStringLiteral("长方形和正方形的周长"),
         QStringLiteral("小数的意义"), QStringLiteral("三角形的内角和"),
         QStringLiteral("平行四边形的面积"), QStringLiteral("一元一次方程"),
         QStringLiteral("勾股定理")},
        {QStringLiteral("Unit 1 Hello!"), QStringLiteral("Unit 2 My Family"),
         QStringLiteral("Unit 3 Colours and Shapes"), QStringLiteral("Unit 4 At the Zoo"),
         QStringLiteral("Unit 5 What's the Weather Like？"),
         QStringLiteral("Unit 6 My School Day")},
        {QStringLiteral("我是小学生啦"), QStringLiteral("我们的班级"), QStringLiteral("家乡的变化"),
         QStringLiteral("遵守规则"), QStringLiteral("感受生活中的法律"),
         QStringLiteral("友谊的天空"), QStringLiteral("珍爱生命")},
        {QStringLiteral("广播体操"), QStringLiteral("立定跳远"), QStringLiteral("篮球运球"),
         QStringLiteral("跳绳"), QStringLiteral("50米快速跑"), QStringLiteral("足球脚内侧传球"),
         QStringLiteral("前滚翻")},
        {QStringLiteral("欣赏《彼得与狼》"), QStringLiteral("唱歌《小星星》"),
         QStringLiteral("认识五线谱"), QStringLiteral("打击乐器"), QStringLiteral("民族管弦乐"),
         QStringLiteral("节奏练习")},
        {QStringLiteral("色彩的冷暖"), QStringLiteral("线条的魅力"), QStringLiteral("剪纸"),
         QStringLiteral("我的自画像"), QStringLiteral("水墨画入门"),
         QStringLiteral("设计一张贺卡")},
        {QStringLiteral("植物的生长变化"), QStringLiteral("水的三态变化"),
         QStringLiteral("为什么会下雨？"), QStringLiteral("磁铁的秘密"), QStringLiteral("简单电路"),
         QStringLiteral("声音是怎样产生的")},
        {QStringLiteral("认识计算机"), QStringLiteral("键盘和鼠标"), QStringLiteral("文字处理入门"),
         QStringLiteral("制作演示文稿"), QStringLiteral("网络安全常识"),
         QStringLiteral("初识编程")},
        {QStringLiteral("地球和地图"), QStringLiteral("世界的气候"), QStringLiteral("中国的地形"),
         QStringLiteral("中国的河流"), QStringLiteral("人口与民族"), QStringLiteral("经纬网")},
        {QStringLiteral("声音的产生与传播"), QStringLiteral("光的反射"),
         QStringLiteral("透镜及其应用"), QStringLiteral("牛顿第一定律"), QStringLiteral("压强"),
         QStringLiteral("浮力"), QStringLiteral("欧姆定律")},
        {QStringLiteral("细胞是生命活动的基本单位"), QStringLiteral("植物的光合作用"),
         QStringLiteral("人体的消化与吸收"), QStringLiteral("生物的遗传和变异"),
         QStringLiteral("生态系统"), QStringLiteral("种子的萌发")},
        {QStringLiteral("走进化学世界"), QStringLiteral("空气的成分"), QStringLiteral("水的组成"),
         QStringLiteral("质量守恒定律"), QStringLiteral("碳和碳的氧化物"),
         QStringLiteral("酸和碱")},
        {QStringLiteral("中华文明的起源"), QStringLiteral("秦统一中国"), QStringLiteral("丝绸之路"),
         QStringLiteral("唐朝的繁荣"), QStringLiteral("鸦片战争"), QStringLiteral("辛亥革命")},
    };
    return table;
}

// A grade's lessons start at the topics that suit it and go on from there.
QString topic(int grade_index, int subject_index, int lesson)
{
    const QStringList &list = topics().at(subject_index);
    // Spreads the grades evenly over the list. Multiplying before dividing matters, as the integer
    // quotient of index and grade count would be 0 for every grade. With nine grades and a list of
    // six topics, grade index 4 starts at 4 * 6 / 9 = 2.
    const int first = grade_index * list.size() / grades().size();
    // Lesson 1 gets the starting topic itself. Past the end the list starts over: with six topics
    // and a start of 2, lesson 4 takes index 5 and lesson 5 takes index 0. Lesson 0 could give a
    // negative index, hence numbering from 1.
    return list.at((first + lesson - 1) % list.size());
}

// Sentences that the site's editors put into course descriptions; a description takes
// three of them in turn.
const QStringList &description_sentences()
{
    static const QStringList sentences = {
        QStringLiteral("课程由区内骨干教师主讲，结合生活中的实例，引导学生在观察、思考和交流中理解"
                       "本课的重点内容。"),
        QStringLiteral(
            "建议学生在观看前准备好课本和练习本，边看边记录，遇到不懂的地方可以暂停视频反复观看。"),
        QStringLiteral("课后请完成配套练习，并与家长分享自己的学习收获。"),
        QStringLiteral("本节课时长约二十分钟，适合在家自主学习，也可以作为课堂教学的复习材料。"),
        QStringLiteral("视频中的板书和课件可在课程目录中查看，供复习时使用。"),
    };
    return sentences;
}

} // namespace

QString lesson_title(int grade_index, int subject_index, int lesson)
{
    const QString &grade_name = grades().at(grade_index).name;
    const QString &subject_name = subjects().at(subject_index).name;
    const QString number = QString::number(lesson);
    const QString name = topic(grade_index, subject_index, lesson);
    // Consecutive lessons get different forms, and adding the subject index makes neighbouring
    // subjects begin with different ones: lesson 1 of subject 0 takes case 0, lesson 1 of subject
    // 3 takes case 3. Every form has to contain the lesson number, because topics repeat and would
    // not keep the titles of one subject apart.
    switch ((lesson - 1 + subject_index) % 5) {
    case 0:
        return grade_name + subject_name + QStringLiteral(" 第") + number + QStringLiteral("课 ")
            + name;
    case 1:
        return grade_name + subject_name + QStringLiteral("：") + name + QStringLiteral("（第")
            + number + QStringLiteral("课时）");
    case 2:
        return QStringLiteral("【") + grade_name + QStringLiteral("】") + subject_name
            + QStringLiteral(" 第") + number + QStringLiteral("课《") + name + QStringLiteral("》");
    // The wording of case 0 with doubled blanks; the blanks are the whole difference, so they must
    // not be tidied away.
    case 3:
        return grade_name + subject_name + QStringLiteral("  第") + number + QStringLiteral("课  ")
            + name;
    // Remainder 4, the one value left for a lesson number from 1.
    default:
        return grade_name + subject_name + QStringLiteral("第") + number + QStringLiteral("课——")
            + name + QStringLiteral("，课后练习");
    }
}

QString lesson_description(int grade_index, int subject_index, int lesson)
{
    const QStringList &sentences = description_sentences();
    QString description = QStringLiteral("本课是") + grades().at(grade_index).name
        + subjects().at(subject_index).name + QStringLiteral("第") + QString::number(lesson)
        + QStringLiteral("课，主题为“") + topic(grade_index, subject_index, lesson)
        + QStringLiteral("”。");
    // Takes neighbouring sentences, wrapping at the end: of five, lesson 1 gets indexes 1, 2 and
    // 3, and lesson 4 gets 4, 0 and 1. No sentence occurs twice in a description as long as the
    // list holds at least three.
    for (int k = 0; k < 3; ++k)
        description += sentences.at((lesson + k) % sentences.size());
    return description;
}

} // namespace demo_site
