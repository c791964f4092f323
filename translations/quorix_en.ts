<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DocumentFiles</name>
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
    <message>
        <source>图片文件 (*.bmp *.png *.jpg *.jpeg *.webp)</source>
        <translation>Picture files (*.bmp *.png *.jpg *.jpeg *.webp)</translation>
    </message>
</context>
<context>
    <name>ProblemWords</name>
    <message>
        <source>原因不明</source>
        <translation>no reason given</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>不允许此操作</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>路径中有一部分不是文件夹</source>
        <translation>Not a directory</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>输入/输出错误</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>符号链接层数太多</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>系统错误 %1（%2）</source>
        <translation>system error %1 (%2)</translation>
    </message>
    <message>
        <source>%1 GiB</source>
        <translation>%1 GiB</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 字节</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>它不是普通文件</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>文件大于 %1 字节</source>
        <translation>the file is larger than %1 bytes</translation>
    </message>
    <message>
        <source>符号链接形成了循环或过长的链</source>
        <translation>the symbolic links form a loop or a chain too long to follow</translation>
    </message>
    <message>
        <source>文件夹 %1 不允许创建文件（%2），请保存到其他文件夹</source>
        <translation>the folder %1 does not allow creating files (%2); save it in another folder</translation>
    </message>
    <message>
        <source>文件夹 %1 不允许安全地替换该文件（%2），请保存到其他文件夹</source>
        <translation>the folder %1 does not allow replacing the file safely (%2); save it in another folder</translation>
    </message>
    <message>
        <source>所有可用的名称都已被占用</source>
        <translation>every name for it is taken</translation>
    </message>
    <message>
        <source>这需要 %1 内存，超过了 %2 内存限制的剩余部分（环境变量 %3 可设置该限制）</source>
        <translation>This needs %1 of memory, more than is left of the %2 limit (%3 sets the limit)</translation>
    </message>
    <message>
        <source>；保存为 PNG 所需的内存要少得多</source>
        <translation>; a PNG of the picture needs far less</translation>
    </message>
    <message>
        <source>内存不足，无法绘制这个形状</source>
        <translation>there is not enough memory for this shape</translation>
    </message>
    <message>
        <source>内存不足，无法使用这个纹理</source>
        <translation>there is not enough memory for this texture</translation>
    </message>
    <message>
        <source>文件不是有效的图片（%1）</source>
        <translation>the file is not a valid picture (%1)</translation>
    </message>
    <message>
        <source>图片是空的（%1 × %2 像素）</source>
        <translation>the picture is empty (%1 x %2 pixels)</translation>
    </message>
    <message>
        <source>图片太大（%1 × %2 像素）</source>
        <translation>the picture is too large (%1 x %2 pixels)</translation>
    </message>
    <message>
        <source>图片为 %1 × %2 像素，%3 每边最多允许 %4 像素</source>
        <translation>the picture is %1 x %2 pixels; %3 allows at most %4 on a side</translation>
    </message>
    <message>
        <source>编码器出错（%1）</source>
        <translation>the encoder failed (%1)</translation>
    </message>
    <message>
        <source>图片太大：%1 × %2 像素需要 %3 × %4 的文档，超过了单个图像允许的 %5</source>
        <translation>the picture is too large: %1 x %2 pixels need a document of %3 x %4, more than the %5 an image may have</translation>
    </message>
    <message>
        <source>形状离图片太远</source>
        <translation>the shape lies too far outside the picture</translation>
    </message>
    <message>
        <source>形状会使图片过大（%1 × %2 像素，超过了单个图像允许的 %3）</source>
        <translation>the shape would make the picture too large (%1 x %2 pixels, more than the %3 an image may have)</translation>
    </message>
    <message>
        <source>形状超出了绘制它的图像</source>
        <translation>the shape does not fit the image it is drawn into</translation>
    </message>
    <message>
        <source>纹理图片没有像素</source>
        <translation>the texture picture has no pixels</translation>
    </message>
    <message>
        <source>无法在 %1 旁边写入粘贴的图片：%2。</source>
        <translation>Cannot write the pasted picture beside %1: %2.</translation>
    </message>
    <message>
        <source>无法编码为 %1：%2</source>
        <translation>cannot encode %1: %2</translation>
    </message>
    <message>
        <source>未命名的文件</source>
        <translation>an unnamed file</translation>
    </message>
    <message>
        <source>无法打开 %1：%2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>；在它之前改名就位的 %1 个文件保留</source>
        <translation>; the %1 files renamed into place before it stay</translation>
    </message>
    <message>
        <source>；其余 %1 个文件没有写入</source>
        <translation>; the other %1 files were not written</translation>
    </message>
    <message>
        <source>%1。</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>这不是 Quorix 能读取的格式（%1）</source>
        <translation>not a format Quorix reads (%1)</translation>
    </message>
    <message>
        <source>没有安装字体“%1”</source>
        <translation>the font family “%1” is not installed</translation>
    </message>
    <message>
        <source>字体中没有字符 %1 的字形</source>
        <translation>the font has no glyph for %1</translation>
    </message>
    <message>
        <source>不是可以读取的字体（%1）</source>
        <translation>not a font that can be read (%1)</translation>
    </message>
    <message>
        <source>不是可以绘制的 SVG 图片（%1）</source>
        <translation>not an SVG picture that can be drawn (%1)</translation>
    </message>
    <message>
        <source>文字不是有效的 UTF-8</source>
        <translation>the text is not valid UTF-8</translation>
    </message>
    <message>
        <source>文字有 %1 字节，超过了上限 %2 字节</source>
        <translation>the text has %1 bytes, more than the %2 a label may have</translation>
    </message>
    <message>
        <source>文字大小 %1 不在 1 到 %2 像素之间</source>
        <translation>the text size %1 is outside 1 to %2 pixels</translation>
    </message>
    <message>
        <source>轮廓为 %1 × %2 像素，每边最多 %3 像素</source>
        <translation>the outline would be %1 × %2 pixels, more than %3 on a side</translation>
    </message>
</context>
<context>
    <name>ShapeParameter</name>
    <message>
        <source>深度</source>
        <translation>Depth</translation>
    </message>
    <message>
        <source>角半径</source>
        <translation>Radius</translation>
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
        <source>拱形</source>
        <translation>Arched</translation>
    </message>
    <message>
        <source>斜面</source>
        <translation>Bevel</translation>
    </message>
    <message>
        <source>3D 对比度</source>
        <translation>3-D Contrast</translation>
    </message>
    <message>
        <source>光泽度</source>
        <translation>Gloss</translation>
    </message>
    <message>
        <source>不透明度</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>光源方向</source>
        <translation>Light Direction</translation>
    </message>
    <message>
        <source>阴影水平偏移</source>
        <translation>Shadow X Offset</translation>
    </message>
    <message>
        <source>阴影垂直偏移</source>
        <translation>Shadow Y Offset</translation>
    </message>
    <message>
        <source>阴影模糊</source>
        <translation>Shadow Blur</translation>
    </message>
    <message>
        <source>阴影扩展</source>
        <translation>Shadow Spread</translation>
    </message>
    <message>
        <source>阴影颜色</source>
        <translation>Shadow Color</translation>
    </message>
    <message>
        <source>阴影不透明度</source>
        <translation>Shadow Opacity</translation>
    </message>
    <message>
        <source>内阴影水平偏移</source>
        <translation>Inner Shadow X Offset</translation>
    </message>
    <message>
        <source>内阴影垂直偏移</source>
        <translation>Inner Shadow Y Offset</translation>
    </message>
    <message>
        <source>内阴影模糊</source>
        <translation>Inner Shadow Blur</translation>
    </message>
    <message>
        <source>内阴影扩展</source>
        <translation>Inner Shadow Spread</translation>
    </message>
    <message>
        <source>内阴影颜色</source>
        <translation>Inner Shadow Color</translation>
    </message>
    <message>
        <source>内阴影不透明度</source>
        <translation>Inner Shadow Opacity</translation>
    </message>
    <message>
        <source>外发光大小</source>
        <translation>Glow Size</translation>
    </message>
    <message>
        <source>外发光颜色</source>
        <translation>Glow Color</translation>
    </message>
    <message>
        <source>外发光不透明度</source>
        <translation>Glow Opacity</translation>
    </message>
    <message>
        <source>焦点环间距</source>
        <translation>Focus Ring Gap</translation>
    </message>
    <message>
        <source>焦点环宽度</source>
        <translation>Focus Ring Width</translation>
    </message>
    <message>
        <source>焦点环颜色</source>
        <translation>Focus Ring Color</translation>
    </message>
    <message>
        <source>光源高度</source>
        <translation>Light Elevation</translation>
    </message>
    <message>
        <source>左上角半径</source>
        <translation>Top-Left Radius</translation>
    </message>
    <message>
        <source>右上角半径</source>
        <translation>Top-Right Radius</translation>
    </message>
    <message>
        <source>右下角半径</source>
        <translation>Bottom-Right Radius</translation>
    </message>
    <message>
        <source>左下角半径</source>
        <translation>Bottom-Left Radius</translation>
    </message>
    <message>
        <source>轮廓线宽度</source>
        <translation>Outline Width</translation>
    </message>
    <message>
        <source>轮廓线颜色</source>
        <translation>Outline Color</translation>
    </message>
    <message>
        <source>轮廓线在内</source>
        <translation>Inside</translation>
    </message>
    <message>
        <source>轮廓线居中</source>
        <translation>Centered</translation>
    </message>
    <message>
        <source>轮廓线在外</source>
        <translation>Outside</translation>
    </message>
    <message>
        <source>光源高出画面的角度：90 为正面照射，40 为默认</source>
        <translation>The light&apos;s height above the picture in degrees: 90 shines straight at it, 40 is the default</translation>
    </message>
    <message>
        <source>左上角的半径；-1 表示与角半径相同</source>
        <translation>The top-left corner&apos;s radius; -1 takes the corner radius</translation>
    </message>
    <message>
        <source>右上角的半径；-1 表示与角半径相同</source>
        <translation>The top-right corner&apos;s radius; -1 takes the corner radius</translation>
    </message>
    <message>
        <source>右下角的半径；-1 表示与角半径相同</source>
        <translation>The bottom-right corner&apos;s radius; -1 takes the corner radius</translation>
    </message>
    <message>
        <source>左下角的半径；-1 表示与角半径相同</source>
        <translation>The bottom-left corner&apos;s radius; -1 takes the corner radius</translation>
    </message>
    <message>
        <source>沿外形轮廓描边的宽度（像素）；0 表示不描边</source>
        <translation>Width in pixels of a stroke along the shape&apos;s outline; 0 draws none</translation>
    </message>
    <message>
        <source>描边的颜色</source>
        <translation>The stroke&apos;s color</translation>
    </message>
    <message>
        <source>轮廓线位置</source>
        <translation>Outline Position</translation>
    </message>
    <message>
        <source>描边在轮廓线内、跨在轮廓线上或在轮廓线外</source>
        <translation>The stroke lies inside the outline, across it or outside it</translation>
    </message>
    <message>
        <source>阴影向右移动的像素数，负数向左</source>
        <translation>Pixels the shadow moves right; negative moves it left</translation>
    </message>
    <message>
        <source>阴影向下移动的像素数，负数向上</source>
        <translation>Pixels the shadow moves down; negative moves it up</translation>
    </message>
    <message>
        <source>阴影边缘模糊的宽度（像素）；0 为清晰的边缘</source>
        <translation>Width of the shadow&apos;s soft edge in pixels; 0 gives a sharp edge</translation>
    </message>
    <message>
        <source>模糊前阴影向外扩大（负数为缩小）的像素数</source>
        <translation>Pixels the shadow grows (negative: shrinks) before the blur</translation>
    </message>
    <message>
        <source>阴影的不透明度（百分比）；0 表示没有阴影</source>
        <translation>Opacity of the shadow in percent; 0 draws no shadow</translation>
    </message>
    <message>
        <source>内阴影向右移动的像素数，负数向左</source>
        <translation>Pixels the inner shadow moves right; negative moves it left</translation>
    </message>
    <message>
        <source>内阴影向下移动的像素数，负数向上</source>
        <translation>Pixels the inner shadow moves down; negative moves it up</translation>
    </message>
    <message>
        <source>内阴影边缘模糊的宽度（像素）</source>
        <translation>Width of the inner shadow&apos;s soft edge in pixels</translation>
    </message>
    <message>
        <source>模糊前内阴影向内扩大的像素数</source>
        <translation>Pixels the inner shadow grows inward before the blur</translation>
    </message>
    <message>
        <source>内阴影的不透明度（百分比）；0 表示没有内阴影</source>
        <translation>Opacity of the inner shadow in percent; 0 draws none</translation>
    </message>
    <message>
        <source>外发光从轮廓线向外延伸的像素数</source>
        <translation>Pixels the glow reaches beyond the outline</translation>
    </message>
    <message>
        <source>外发光的不透明度（百分比）；0 表示没有外发光</source>
        <translation>Opacity of the glow in percent; 0 draws no glow</translation>
    </message>
    <message>
        <source>焦点环与轮廓线之间的距离（像素）</source>
        <translation>Distance in pixels between the outline and the focus ring</translation>
    </message>
    <message>
        <source>焦点环的宽度（像素）；0 表示没有焦点环</source>
        <translation>Width of the focus ring in pixels; 0 draws no ring</translation>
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
    <message>
        <source>关于 Quorix</source>
        <translation>About Quorix</translation>
    </message>
    <message>
        <source>版本 %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>quorix::CanvasDrag</name>
    <message>
        <source>单击画布放置，按 Esc 取消</source>
        <translation>Click the canvas to place it; Esc cancels</translation>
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
        <translation>&amp;Gray Background</translation>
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
        <translation>Surface &amp;Color Background</translation>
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
        <source>背景边框[&amp;B]</source>
        <translation>&amp;Background Border</translation>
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
        <translation>&amp;Anti-Aliasing</translation>
    </message>
    <message>
        <source>帮助[&amp;H]</source>
        <translation>&amp;Help</translation>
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
    <message>
        <source>效果设置窗口[&amp;F]</source>
        <translation>E&amp;ffects Window</translation>
    </message>
    <message>
        <source>导出配方[&amp;E]…</source>
        <translation>&amp;Export Recipe...</translation>
    </message>
    <message>
        <source>透明背景[&amp;T]</source>
        <translation>&amp;Transparent Background</translation>
    </message>
    <message>
        <source>退出[&amp;Q]</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>实时预览[&amp;L]</source>
        <translation>&amp;Live Preview</translation>
    </message>
    <message>
        <source>&amp;English / 英文</source>
        <translation>&amp;English / 英文</translation>
    </message>
    <message>
        <source>使用指南[&amp;U]</source>
        <translation>&amp;User Guide</translation>
    </message>
    <message>
        <source>关于[&amp;A]...</source>
        <translation>&amp;About Quorix...</translation>
    </message>
    <message>
        <source>视图[&amp;V]</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>放大[&amp;I]</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>缩小[&amp;O]</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>实际大小[&amp;A]</source>
        <translation>&amp;Actual Size</translation>
    </message>
    <message>
        <source>适合窗口[&amp;F]</source>
        <translation>&amp;Fit to Window</translation>
    </message>
    <message>
        <source>像素网格[&amp;G]</source>
        <translation>Pixel &amp;Grid</translation>
    </message>
    <message>
        <source>插入文字[&amp;T]…</source>
        <translation>Insert &amp;Text…</translation>
    </message>
    <message>
        <source>打开图标[&amp;I]…</source>
        <translation>Open &amp;Icon…</translation>
    </message>
    <message>
        <source>打开遮罩[&amp;M]…</source>
        <translation>Open &amp;Mask…</translation>
    </message>
</context>
<context>
    <name>quorix::MainWindow</name>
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
    <message>
        <source>WebP 图片无效。</source>
        <translation>WebP image is not valid.</translation>
    </message>
    <message>
        <source>无法保存 %1：文件名必须以 %2 之一结尾。</source>
        <translation>Cannot save %1: the name must end in one of %2.</translation>
    </message>
    <message>
        <source>使用指南</source>
        <translation>User Guide</translation>
    </message>
    <message>
        <source>打开图标</source>
        <translation>Open Icon</translation>
    </message>
    <message>
        <source>SVG 图标 (*.svg)</source>
        <translation>SVG icons (*.svg)</translation>
    </message>
    <message>
        <source>打开遮罩</source>
        <translation>Open Mask</translation>
    </message>
    <message>
        <source>带透明度的图片 (*.png *.webp)</source>
        <translation>Pictures with transparency (*.png *.webp)</translation>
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
    <name>quorix::TEffectsForm</name>
    <message>
        <source>效果</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>光源与圆角</source>
        <translation>Light and Corners</translation>
    </message>
    <message>
        <source>轮廓线</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>阴影</source>
        <translation>Drop Shadow</translation>
    </message>
    <message>
        <source>内阴影</source>
        <translation>Inner Shadow</translation>
    </message>
    <message>
        <source>外发光</source>
        <translation>Outer Glow</translation>
    </message>
    <message>
        <source>焦点环</source>
        <translation>Focus Ring</translation>
    </message>
</context>
<context>
    <name>quorix::TShapeForm</name>
    <message>
        <source>外形</source>
        <translation>Shape</translation>
    </message>
</context>
<context>
    <name>quorix::TSurfaceForm</name>
    <message>
        <source>表面</source>
        <translation>Surface</translation>
    </message>
    <message>
        <source>选择颜色</source>
        <translation>Choose Color</translation>
    </message>
    <message>
        <source>选择纹理</source>
        <translation>Choose Texture</translation>
    </message>
    <message>
        <source>纹理着色</source>
        <translation>Colorize Texture</translation>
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
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>quorix::TTexDialog</name>
    <message>
        <source>选择纹理      </source>
        <translation>Choose Texture</translation>
    </message>
    <message>
        <source>纹理文件      (*.bmp, *.jpg, *.jpeg, *.png)</source>
        <translation>Texture files (*.bmp *.jpg *.jpeg *.png *.webp)</translation>
    </message>
</context>
<context>
    <name>quorix::TTextDialog</name>
    <message>
        <source>左对齐</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>文字[&amp;T]:</source>
        <translation>&amp;Text:</translation>
    </message>
    <message>
        <source>字体[&amp;F]:</source>
        <translation>&amp;Font:</translation>
    </message>
    <message>
        <source>大小[&amp;S]:</source>
        <translation>&amp;Size:</translation>
    </message>
    <message>
        <source> 像素</source>
        <translation> px</translation>
    </message>
    <message>
        <source>粗体[&amp;B]</source>
        <translation>&amp;Bold</translation>
    </message>
    <message>
        <source>斜体[&amp;I]</source>
        <translation>&amp;Italic</translation>
    </message>
    <message>
        <source>对齐[&amp;A]:</source>
        <translation>&amp;Alignment:</translation>
    </message>
    <message>
        <source>单击画布放置[&amp;C]</source>
        <translation>Place with a &amp;click on the canvas</translation>
    </message>
    <message>
        <source>居中于上一个形状[&amp;L]</source>
        <translation>Center in the &amp;last shape</translation>
    </message>
</context>
</TS>
