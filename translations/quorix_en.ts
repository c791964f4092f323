<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DocumentFiles</name>
    <message>
        <source>图片文件 (*.bmp *.png *.jpg *.jpeg)</source>
        <translation>Picture files (*.bmp *.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Windows 位图 (*.bmp)</source>
        <translation>Windows Bitmap (*.bmp)</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG picture (*.png)</translation>
    </message>
    <message>
        <source>JPEG 图片 (*.jpg *.jpeg)</source>
        <translation>JPEG picture (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>WebP 图片 (*.webp)</source>
        <translation>WebP picture (*.webp)</translation>
    </message>
</context>
<context>
    <name>quorix::AboutBox</name>
    <message>
        <source>立体按钮、边框与凹槽</source>
        <translation>3-D buttons, frames and grooves</translation>
    </message>
    <message>
        <source>拖出矩形，按钮即成</source>
        <translation>Drag a rectangle, get a button</translation>
    </message>
</context>
<context>
    <name>quorix::MainActions</name>
    <message>
        <source>文件[&amp;F]</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新建[&amp;N]</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>灰色背景[&amp;G]</source>
        <translation>&amp;Grey Background</translation>
    </message>
    <message>
        <source>黑色背景[&amp;B]</source>
        <translation>&amp;Black Background</translation>
    </message>
    <message>
        <source>白色背景[&amp;W]</source>
        <translation>&amp;White Background</translation>
    </message>
    <message>
        <source>当前表面颜色背景[&amp;C]</source>
        <translation>Surface &amp;Colour Background</translation>
    </message>
    <message>
        <source>打开[&amp;O]...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>保存[&amp;S]</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>另存为[&amp;A]...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>导出配方…</source>
        <translation>Export recipe…</translation>
    </message>
    <message>
        <source>背景边框[&amp;B]</source>
        <translation>&amp;Background Border</translation>
    </message>
    <message>
        <source>透明背景</source>
        <translation>Transparent Background</translation>
    </message>
    <message>
        <source>编辑[&amp;E]</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>复制[&amp;C]</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>粘贴[&amp;P]</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>撤消[&amp;U]</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>重做[&amp;R]</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>设置[&amp;S]</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>外形设置窗口[&amp;H]</source>
        <translation>S&amp;hape Window</translation>
    </message>
    <message>
        <source>表面设置窗口[&amp;U]</source>
        <translation>S&amp;urface Window</translation>
    </message>
    <message>
        <source>平滑处理[&amp;A]</source>
        <translation>&amp;Anti-aliasing</translation>
    </message>
    <message>
        <source>实时预览</source>
        <translation>Live preview</translation>
    </message>
    <message>
        <source>English / 英文</source>
        <translation>English / 英文</translation>
    </message>
    <message>
        <source>帮助[&amp;H]</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>使用指南</source>
        <translation>User Guide</translation>
    </message>
    <message>
        <source>关于...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>撤消</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
</context>
<context>
    <name>quorix::MainWindow</name>
    <message>
        <source>英文将在下次启动 Quorix 时使用。</source>
        <translation>English will be used from the next start of Quorix.</translation>
    </message>
    <message>
        <source>中文将在下次启动 Quorix 时使用。</source>
        <translation>Chinese will be used from the next start of Quorix.</translation>
    </message>
    <message>
        <source>保存更改吗？ </source>
        <translation>Save changes?</translation>
    </message>
    <message>
        <source>Bitmap image is not valid.</source>
        <translation>Bitmap image is not valid.</translation>
    </message>
    <message>
        <source>Wrong File Format</source>
        <translation>Wrong File Format</translation>
    </message>
    <message>
        <source>Clipboard contains no image.</source>
        <translation>Clipboard contains no image.</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>The picture is empty: there is nothing to save.</source>
        <translation>The picture is empty: there is nothing to save.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>The picture is empty: there is nothing to copy.</source>
        <translation>The picture is empty: there is nothing to copy.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>There is not enough memory for this picture.</source>
        <translation>There is not enough memory for this picture.</translation>
    </message>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>An unexpected error occurred.</translation>
    </message>
    <message>
        <source>%1 - Quorix</source>
        <translation>%1 - Quorix</translation>
    </message>
    <message>
        <source>找不到使用指南。安装后它在 %1；在源代码中它是 docs/guide.md。</source>
        <translation>The user guide cannot be found. Once installed it is %1; in the source code it is docs/guide.md.</translation>
    </message>
    <message>
        <source>无法在浏览器中打开使用指南。请用浏览器打开 %1。</source>
        <translation>The user guide cannot be opened in a browser. Please open %1 in your browser.</translation>
    </message>
    <message>
        <source>PNG image is not valid.</source>
        <translation>PNG image is not valid.</translation>
    </message>
    <message>
        <source>JPEG image is not valid.</source>
        <translation>JPEG image is not valid.</translation>
    </message>
    <message>
        <source>Cannot save %1: the name must end in one of %2.</source>
        <translation>Cannot save %1: the name must end in one of %2.</translation>
    </message>
    <message>
        <source>导出配方</source>
        <translation>Export Recipe</translation>
    </message>
    <message>
        <source>配方 (*.json)</source>
        <translation>Recipes (*.json)</translation>
    </message>
    <message>
        <source>无法导出配方：所用的纹理不是从文件读取的，配方无法记录它。请从文件选择纹理。</source>
        <translation>Cannot export the recipe: the texture in use was not read from a file, so a recipe cannot name it. Choose the texture from a file.</translation>
    </message>
    <message>
        <source>无法导出配方：文件名 %1 不是 UTF-8 文本，配方无法记录它。</source>
        <translation>Cannot export the recipe: the file name %1 is not UTF-8 text, so a recipe cannot hold it.</translation>
    </message>
    <message>
        <source>无法导出配方：有形状超出了配方能记录的坐标范围（±1000000）。</source>
        <translation>Cannot export the recipe: a shape lies beyond the coordinates a recipe can hold (±1000000).</translation>
    </message>
    <message>
        <source>无法导出配方 %1：文件名必须以 .json 结尾。</source>
        <translation>Cannot export the recipe %1: the name must end in .json.</translation>
    </message>
    <message>
        <source>无法导出配方：它将超过 16 MiB，超出 quorix-render 能读取的大小。</source>
        <translation>Cannot export the recipe: it would be larger than 16 MiB, more than quorix-render reads.</translation>
    </message>
    <message>
        <source>无法导出配方：有一步未能记录（%1）。</source>
        <translation>Cannot export the recipe: a step could not be recorded (%1).</translation>
    </message>
</context>
<context>
    <name>quorix::QSettingsStore</name>
    <message>
        <source>The settings could not be written to %1.</source>
        <translation>The settings could not be written to %1.</translation>
    </message>
</context>
<context>
    <name>quorix::QuorixApplication</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>An unexpected error occurred.</translation>
    </message>
</context>
<context>
    <name>quorix::TShapeForm</name>
    <message>
        <source>外形</source>
        <translation>Shape</translation>
    </message>
    <message>
        <source>框架</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>内部区域</source>
        <translation>Inner Area</translation>
    </message>
    <message>
        <source>外部区域</source>
        <translation>Outer Area</translation>
    </message>
    <message>
        <source>内部及外部区域</source>
        <translation>Inner and Outer Area</translation>
    </message>
    <message>
        <source>凸起</source>
        <translation>Raised</translation>
    </message>
    <message>
        <source>凹陷</source>
        <translation>Sunken</translation>
    </message>
    <message>
        <source>斜面</source>
        <translation>Bevel</translation>
    </message>
    <message>
        <source>拱形</source>
        <translation>Arched</translation>
    </message>
    <message>
        <source>深度</source>
        <translation>Depth</translation>
    </message>
    <message>
        <source>角半径</source>
        <translation>Radius</translation>
    </message>
</context>
<context>
    <name>quorix::TSurfaceForm</name>
    <message>
        <source>表面</source>
        <translation>Surface</translation>
    </message>
    <message>
        <source>3D 对比度</source>
        <translation>3-D Contrast</translation>
    </message>
    <message>
        <source>选择颜色</source>
        <translation>Choose Colour</translation>
    </message>
    <message>
        <source>选择纹理</source>
        <translation>Choose Texture</translation>
    </message>
    <message>
        <source>纹理着色</source>
        <translation>Colourise Texture</translation>
    </message>
    <message>
        <source>不透明度</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>光泽度</source>
        <translation>Gloss</translation>
    </message>
    <message>
        <source>3D 对比度：%1</source>
        <translation>3-D Contrast: %1</translation>
    </message>
    <message>
        <source>不透明度：%1%</source>
        <translation>Opacity: %1%</translation>
    </message>
    <message>
        <source>光泽度：%1</source>
        <translation>Gloss: %1</translation>
    </message>
</context>
<context>
    <name>quorix::TTexDialog</name>
    <message>
        <source>选择纹理      </source>
        <translation>Choose Texture      </translation>
    </message>
    <message>
        <source>纹理文件      (*.bmp, *.jpg, *.jpeg, *.png)</source>
        <translation>Texture files      (*.bmp, *.jpg, *.jpeg, *.png)</translation>
    </message>
</context>
</TS>
