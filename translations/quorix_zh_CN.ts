<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DocumentFiles</name>
    <message>
        <source>Windows 位图 (*.bmp)</source>
        <translation>Windows 位图 (*.bmp)</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG 图片 (*.png)</translation>
    </message>
    <message>
        <source>JPEG 图片 (*.jpg *.jpeg)</source>
        <translation>JPEG 图片 (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>WebP 图片 (*.webp)</source>
        <translation>WebP 图片 (*.webp)</translation>
    </message>
    <message>
        <source>图片文件 (*.bmp *.png *.jpg *.jpeg *.webp)</source>
        <translation>图片文件 (*.bmp *.png *.jpg *.jpeg *.webp)</translation>
    </message>
</context>
<context>
    <name>ProblemWords</name>
    <message>
        <source>原因不明</source>
        <translation>原因不明</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>文件或文件夹不存在</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>没有权限</translation>
    </message>
    <message>
        <source>不允许此操作</source>
        <translation>不允许此操作</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>磁盘空间不足</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>超出了磁盘配额</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>文件系统是只读的</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>这是一个文件夹</translation>
    </message>
    <message>
        <source>路径中有一部分不是文件夹</source>
        <translation>路径中有一部分不是文件夹</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>文件已存在</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>文件名太长</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>文件太大</translation>
    </message>
    <message>
        <source>输入/输出错误</source>
        <translation>输入/输出错误</translation>
    </message>
    <message>
        <source>符号链接层数太多</source>
        <translation>符号链接层数太多</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>打开的文件太多</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>系统错误 %1（%2）</source>
        <translation>系统错误 %1（%2）</translation>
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
        <translation>%1 字节</translation>
    </message>
    <message>
        <source>它不是普通文件</source>
        <translation>它不是普通文件</translation>
    </message>
    <message>
        <source>文件大于 %1 字节</source>
        <translation>文件大于 %1 字节</translation>
    </message>
    <message>
        <source>符号链接形成了循环或过长的链</source>
        <translation>符号链接形成了循环或过长的链</translation>
    </message>
    <message>
        <source>文件夹 %1 不允许创建文件（%2），请保存到其他文件夹</source>
        <translation>文件夹 %1 不允许创建文件（%2），请保存到其他文件夹</translation>
    </message>
    <message>
        <source>文件夹 %1 不允许安全地替换该文件（%2），请保存到其他文件夹</source>
        <translation>文件夹 %1 不允许安全地替换该文件（%2），请保存到其他文件夹</translation>
    </message>
    <message>
        <source>所有可用的名称都已被占用</source>
        <translation>所有可用的名称都已被占用</translation>
    </message>
    <message>
        <source>这需要 %1 内存，超过了 %2 内存限制的剩余部分（环境变量 %3 可设置该限制）</source>
        <translation>这需要 %1 内存，超过了 %2 内存限制的剩余部分（环境变量 %3 可设置该限制）</translation>
    </message>
    <message>
        <source>；保存为 PNG 所需的内存要少得多</source>
        <translation>；保存为 PNG 所需的内存要少得多</translation>
    </message>
    <message>
        <source>内存不足，无法绘制这个形状</source>
        <translation>内存不足，无法绘制这个形状</translation>
    </message>
    <message>
        <source>内存不足，无法使用这个纹理</source>
        <translation>内存不足，无法使用这个纹理</translation>
    </message>
    <message>
        <source>文件不是有效的图片（%1）</source>
        <translation>文件不是有效的图片（%1）</translation>
    </message>
    <message>
        <source>图片是空的（%1 × %2 像素）</source>
        <translation>图片是空的（%1 × %2 像素）</translation>
    </message>
    <message>
        <source>图片太大（%1 × %2 像素）</source>
        <translation>图片太大（%1 × %2 像素）</translation>
    </message>
    <message>
        <source>图片为 %1 × %2 像素，%3 每边最多允许 %4 像素</source>
        <translation>图片为 %1 × %2 像素，%3 每边最多允许 %4 像素</translation>
    </message>
    <message>
        <source>编码器出错（%1）</source>
        <translation>编码器出错（%1）</translation>
    </message>
    <message>
        <source>图片太大：%1 × %2 像素需要 %3 × %4 的文档，超过了单个图像允许的 %5</source>
        <translation>图片太大：%1 × %2 像素需要 %3 × %4 的文档，超过了单个图像允许的 %5</translation>
    </message>
    <message>
        <source>形状离图片太远</source>
        <translation>形状离图片太远</translation>
    </message>
    <message>
        <source>形状会使图片过大（%1 × %2 像素，超过了单个图像允许的 %3）</source>
        <translation>形状会使图片过大（%1 × %2 像素，超过了单个图像允许的 %3）</translation>
    </message>
    <message>
        <source>形状超出了绘制它的图像</source>
        <translation>形状超出了绘制它的图像</translation>
    </message>
    <message>
        <source>纹理图片没有像素</source>
        <translation>纹理图片没有像素</translation>
    </message>
    <message>
        <source>无法在 %1 旁边写入粘贴的图片：%2。</source>
        <translation>无法在 %1 旁边写入粘贴的图片：%2。</translation>
    </message>
    <message>
        <source>无法编码为 %1：%2</source>
        <translation>无法编码为 %1：%2</translation>
    </message>
    <message>
        <source>未命名的文件</source>
        <translation>未命名的文件</translation>
    </message>
    <message>
        <source>无法打开 %1：%2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>；在它之前改名就位的 %1 个文件保留</source>
        <translation>；在它之前改名就位的 %1 个文件保留</translation>
    </message>
    <message>
        <source>；其余 %1 个文件没有写入</source>
        <translation>；其余 %1 个文件没有写入</translation>
    </message>
    <message>
        <source>%1。</source>
        <translation>%1。</translation>
    </message>
    <message>
        <source>这不是 Quorix 能读取的格式（%1）</source>
        <translation>这不是 Quorix 能读取的格式（%1）</translation>
    </message>
    <message>
        <source>没有安装字体“%1”</source>
        <translation>没有安装字体“%1”</translation>
    </message>
    <message>
        <source>字体中没有字符 %1 的字形</source>
        <translation>字体中没有字符 %1 的字形</translation>
    </message>
    <message>
        <source>不是可以读取的字体（%1）</source>
        <translation>不是可以读取的字体（%1）</translation>
    </message>
    <message>
        <source>不是可以绘制的 SVG 图片（%1）</source>
        <translation>不是可以绘制的 SVG 图片（%1）</translation>
    </message>
    <message>
        <source>文字不是有效的 UTF-8</source>
        <translation>文字不是有效的 UTF-8</translation>
    </message>
    <message>
        <source>文字有 %1 字节，超过了上限 %2 字节</source>
        <translation>文字有 %1 字节，超过了上限 %2 字节</translation>
    </message>
    <message>
        <source>文字大小 %1 不在 1 到 %2 像素之间</source>
        <translation>文字大小 %1 不在 1 到 %2 像素之间</translation>
    </message>
    <message>
        <source>轮廓为 %1 × %2 像素，每边最多 %3 像素</source>
        <translation>轮廓为 %1 × %2 像素，每边最多 %3 像素</translation>
    </message>
</context>
<context>
    <name>ShapeParameter</name>
    <message>
        <source>深度</source>
        <translation>深度</translation>
    </message>
    <message>
        <source>角半径</source>
        <translation>角半径</translation>
    </message>
    <message>
        <source>框架</source>
        <translation>框架</translation>
    </message>
    <message>
        <source>内部区域</source>
        <translation>内部区域</translation>
    </message>
    <message>
        <source>外部区域</source>
        <translation>外部区域</translation>
    </message>
    <message>
        <source>内部及外部区域</source>
        <translation>内部及外部区域</translation>
    </message>
    <message>
        <source>凸起</source>
        <translation>凸起</translation>
    </message>
    <message>
        <source>凹陷</source>
        <translation>凹陷</translation>
    </message>
    <message>
        <source>拱形</source>
        <translation>拱形</translation>
    </message>
    <message>
        <source>斜面</source>
        <translation>斜面</translation>
    </message>
    <message>
        <source>3D 对比度</source>
        <translation>3D 对比度</translation>
    </message>
    <message>
        <source>光泽度</source>
        <translation>光泽度</translation>
    </message>
    <message>
        <source>不透明度</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>光源方向</source>
        <translation>光源方向</translation>
    </message>
    <message>
        <source>阴影水平偏移</source>
        <translation>阴影水平偏移</translation>
    </message>
    <message>
        <source>阴影垂直偏移</source>
        <translation>阴影垂直偏移</translation>
    </message>
    <message>
        <source>阴影模糊</source>
        <translation>阴影模糊</translation>
    </message>
    <message>
        <source>阴影扩展</source>
        <translation>阴影扩展</translation>
    </message>
    <message>
        <source>阴影颜色</source>
        <translation>阴影颜色</translation>
    </message>
    <message>
        <source>阴影不透明度</source>
        <translation>阴影不透明度</translation>
    </message>
    <message>
        <source>内阴影水平偏移</source>
        <translation>内阴影水平偏移</translation>
    </message>
    <message>
        <source>内阴影垂直偏移</source>
        <translation>内阴影垂直偏移</translation>
    </message>
    <message>
        <source>内阴影模糊</source>
        <translation>内阴影模糊</translation>
    </message>
    <message>
        <source>内阴影扩展</source>
        <translation>内阴影扩展</translation>
    </message>
    <message>
        <source>内阴影颜色</source>
        <translation>内阴影颜色</translation>
    </message>
    <message>
        <source>内阴影不透明度</source>
        <translation>内阴影不透明度</translation>
    </message>
    <message>
        <source>外发光大小</source>
        <translation>外发光大小</translation>
    </message>
    <message>
        <source>外发光颜色</source>
        <translation>外发光颜色</translation>
    </message>
    <message>
        <source>外发光不透明度</source>
        <translation>外发光不透明度</translation>
    </message>
    <message>
        <source>焦点环间距</source>
        <translation>焦点环间距</translation>
    </message>
    <message>
        <source>焦点环宽度</source>
        <translation>焦点环宽度</translation>
    </message>
    <message>
        <source>焦点环颜色</source>
        <translation>焦点环颜色</translation>
    </message>
    <message>
        <source>光源高度</source>
        <translation>光源高度</translation>
    </message>
    <message>
        <source>左上角半径</source>
        <translation>左上角半径</translation>
    </message>
    <message>
        <source>右上角半径</source>
        <translation>右上角半径</translation>
    </message>
    <message>
        <source>右下角半径</source>
        <translation>右下角半径</translation>
    </message>
    <message>
        <source>左下角半径</source>
        <translation>左下角半径</translation>
    </message>
    <message>
        <source>轮廓线宽度</source>
        <translation>轮廓线宽度</translation>
    </message>
    <message>
        <source>轮廓线颜色</source>
        <translation>轮廓线颜色</translation>
    </message>
    <message>
        <source>轮廓线在内</source>
        <translation>轮廓线在内</translation>
    </message>
    <message>
        <source>轮廓线居中</source>
        <translation>轮廓线居中</translation>
    </message>
    <message>
        <source>轮廓线在外</source>
        <translation>轮廓线在外</translation>
    </message>
    <message>
        <source>光源高出画面的角度：90 为正面照射，40 为默认</source>
        <translation>光源高出画面的角度：90 为正面照射，40 为默认</translation>
    </message>
    <message>
        <source>左上角的半径；-1 表示与角半径相同</source>
        <translation>左上角的半径；-1 表示与角半径相同</translation>
    </message>
    <message>
        <source>右上角的半径；-1 表示与角半径相同</source>
        <translation>右上角的半径；-1 表示与角半径相同</translation>
    </message>
    <message>
        <source>右下角的半径；-1 表示与角半径相同</source>
        <translation>右下角的半径；-1 表示与角半径相同</translation>
    </message>
    <message>
        <source>左下角的半径；-1 表示与角半径相同</source>
        <translation>左下角的半径；-1 表示与角半径相同</translation>
    </message>
    <message>
        <source>沿外形轮廓描边的宽度（像素）；0 表示不描边</source>
        <translation>沿外形轮廓描边的宽度（像素）；0 表示不描边</translation>
    </message>
    <message>
        <source>描边的颜色</source>
        <translation>描边的颜色</translation>
    </message>
    <message>
        <source>轮廓线位置</source>
        <translation>轮廓线位置</translation>
    </message>
    <message>
        <source>描边在轮廓线内、跨在轮廓线上或在轮廓线外</source>
        <translation>描边在轮廓线内、跨在轮廓线上或在轮廓线外</translation>
    </message>
    <message>
        <source>阴影向右移动的像素数，负数向左</source>
        <translation>阴影向右移动的像素数，负数向左</translation>
    </message>
    <message>
        <source>阴影向下移动的像素数，负数向上</source>
        <translation>阴影向下移动的像素数，负数向上</translation>
    </message>
    <message>
        <source>阴影边缘模糊的宽度（像素）；0 为清晰的边缘</source>
        <translation>阴影边缘模糊的宽度（像素）；0 为清晰的边缘</translation>
    </message>
    <message>
        <source>模糊前阴影向外扩大（负数为缩小）的像素数</source>
        <translation>模糊前阴影向外扩大（负数为缩小）的像素数</translation>
    </message>
    <message>
        <source>阴影的不透明度（百分比）；0 表示没有阴影</source>
        <translation>阴影的不透明度（百分比）；0 表示没有阴影</translation>
    </message>
    <message>
        <source>内阴影向右移动的像素数，负数向左</source>
        <translation>内阴影向右移动的像素数，负数向左</translation>
    </message>
    <message>
        <source>内阴影向下移动的像素数，负数向上</source>
        <translation>内阴影向下移动的像素数，负数向上</translation>
    </message>
    <message>
        <source>内阴影边缘模糊的宽度（像素）</source>
        <translation>内阴影边缘模糊的宽度（像素）</translation>
    </message>
    <message>
        <source>模糊前内阴影向内扩大的像素数</source>
        <translation>模糊前内阴影向内扩大的像素数</translation>
    </message>
    <message>
        <source>内阴影的不透明度（百分比）；0 表示没有内阴影</source>
        <translation>内阴影的不透明度（百分比）；0 表示没有内阴影</translation>
    </message>
    <message>
        <source>外发光从轮廓线向外延伸的像素数</source>
        <translation>外发光从轮廓线向外延伸的像素数</translation>
    </message>
    <message>
        <source>外发光的不透明度（百分比）；0 表示没有外发光</source>
        <translation>外发光的不透明度（百分比）；0 表示没有外发光</translation>
    </message>
    <message>
        <source>焦点环与轮廓线之间的距离（像素）</source>
        <translation>焦点环与轮廓线之间的距离（像素）</translation>
    </message>
    <message>
        <source>焦点环的宽度（像素）；0 表示没有焦点环</source>
        <translation>焦点环的宽度（像素）；0 表示没有焦点环</translation>
    </message>
</context>
<context>
    <name>quorix::AboutBox</name>
    <message>
        <source>立体按钮、边框与凹槽</source>
        <translation>立体按钮、边框与凹槽</translation>
    </message>
    <message>
        <source>拖出矩形，按钮即成</source>
        <translation>拖出矩形，按钮即成</translation>
    </message>
    <message>
        <source>关于 Quorix</source>
        <translation>关于 Quorix</translation>
    </message>
    <message>
        <source>版本 %1</source>
        <translation>版本 %1</translation>
    </message>
</context>
<context>
    <name>quorix::CanvasDrag</name>
    <message>
        <source>单击画布放置，按 Esc 取消</source>
        <translation>单击画布放置，按 Esc 取消</translation>
    </message>
</context>
<context>
    <name>quorix::MainActions</name>
    <message>
        <source>文件[&amp;F]</source>
        <translation>文件[&amp;F]</translation>
    </message>
    <message>
        <source>新建[&amp;N]</source>
        <translation>新建[&amp;N]</translation>
    </message>
    <message>
        <source>灰色背景[&amp;G]</source>
        <translation>灰色背景[&amp;G]</translation>
    </message>
    <message>
        <source>黑色背景[&amp;B]</source>
        <translation>黑色背景[&amp;B]</translation>
    </message>
    <message>
        <source>白色背景[&amp;W]</source>
        <translation>白色背景[&amp;W]</translation>
    </message>
    <message>
        <source>当前表面颜色背景[&amp;C]</source>
        <translation>当前表面颜色背景[&amp;C]</translation>
    </message>
    <message>
        <source>打开[&amp;O]...</source>
        <translation>打开[&amp;O]...</translation>
    </message>
    <message>
        <source>保存[&amp;S]</source>
        <translation>保存[&amp;S]</translation>
    </message>
    <message>
        <source>另存为[&amp;A]...</source>
        <translation>另存为[&amp;A]...</translation>
    </message>
    <message>
        <source>背景边框[&amp;B]</source>
        <translation>背景边框[&amp;B]</translation>
    </message>
    <message>
        <source>编辑[&amp;E]</source>
        <translation>编辑[&amp;E]</translation>
    </message>
    <message>
        <source>复制[&amp;C]</source>
        <translation>复制[&amp;C]</translation>
    </message>
    <message>
        <source>粘贴[&amp;P]</source>
        <translation>粘贴[&amp;P]</translation>
    </message>
    <message>
        <source>撤消[&amp;U]</source>
        <translation>撤消[&amp;U]</translation>
    </message>
    <message>
        <source>重做[&amp;R]</source>
        <translation>重做[&amp;R]</translation>
    </message>
    <message>
        <source>设置[&amp;S]</source>
        <translation>设置[&amp;S]</translation>
    </message>
    <message>
        <source>外形设置窗口[&amp;H]</source>
        <translation>外形设置窗口[&amp;H]</translation>
    </message>
    <message>
        <source>表面设置窗口[&amp;U]</source>
        <translation>表面设置窗口[&amp;U]</translation>
    </message>
    <message>
        <source>平滑处理[&amp;A]</source>
        <translation>平滑处理[&amp;A]</translation>
    </message>
    <message>
        <source>帮助[&amp;H]</source>
        <translation>帮助[&amp;H]</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>撤消</source>
        <translation>撤消</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>效果设置窗口[&amp;F]</source>
        <translation>效果设置窗口[&amp;F]</translation>
    </message>
    <message>
        <source>导出配方[&amp;E]…</source>
        <translation>导出配方[&amp;E]…</translation>
    </message>
    <message>
        <source>透明背景[&amp;T]</source>
        <translation>透明背景[&amp;T]</translation>
    </message>
    <message>
        <source>退出[&amp;Q]</source>
        <translation>退出[&amp;Q]</translation>
    </message>
    <message>
        <source>实时预览[&amp;L]</source>
        <translation>实时预览[&amp;L]</translation>
    </message>
    <message>
        <source>&amp;English / 英文</source>
        <translation>&amp;English / 英文</translation>
    </message>
    <message>
        <source>使用指南[&amp;U]</source>
        <translation>使用指南[&amp;U]</translation>
    </message>
    <message>
        <source>关于[&amp;A]...</source>
        <translation>关于[&amp;A]...</translation>
    </message>
    <message>
        <source>视图[&amp;V]</source>
        <translation>视图[&amp;V]</translation>
    </message>
    <message>
        <source>放大[&amp;I]</source>
        <translation>放大[&amp;I]</translation>
    </message>
    <message>
        <source>缩小[&amp;O]</source>
        <translation>缩小[&amp;O]</translation>
    </message>
    <message>
        <source>实际大小[&amp;A]</source>
        <translation>实际大小[&amp;A]</translation>
    </message>
    <message>
        <source>适合窗口[&amp;F]</source>
        <translation>适合窗口[&amp;F]</translation>
    </message>
    <message>
        <source>像素网格[&amp;G]</source>
        <translation>像素网格[&amp;G]</translation>
    </message>
    <message>
        <source>插入文字[&amp;T]…</source>
        <translation>插入文字[&amp;T]…</translation>
    </message>
    <message>
        <source>打开图标[&amp;I]…</source>
        <translation>打开图标[&amp;I]…</translation>
    </message>
    <message>
        <source>打开遮罩[&amp;M]…</source>
        <translation>打开遮罩[&amp;M]…</translation>
    </message>
</context>
<context>
    <name>quorix::MainWindow</name>
    <message>
        <source>保存更改吗？ </source>
        <translation>保存更改吗？ </translation>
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
        <translation>找不到使用指南。安装后它在 %1；在源代码中它是 docs/guide.md。</translation>
    </message>
    <message>
        <source>无法在浏览器中打开使用指南。请用浏览器打开 %1。</source>
        <translation>无法在浏览器中打开使用指南。请用浏览器打开 %1。</translation>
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
        <translation>导出配方</translation>
    </message>
    <message>
        <source>配方 (*.json)</source>
        <translation>配方 (*.json)</translation>
    </message>
    <message>
        <source>无法导出配方：所用的纹理不是从文件读取的，配方无法记录它。请从文件选择纹理。</source>
        <translation>无法导出配方：所用的纹理不是从文件读取的，配方无法记录它。请从文件选择纹理。</translation>
    </message>
    <message>
        <source>无法导出配方：文件名 %1 不是 UTF-8 文本，配方无法记录它。</source>
        <translation>无法导出配方：文件名 %1 不是 UTF-8 文本，配方无法记录它。</translation>
    </message>
    <message>
        <source>无法导出配方：有形状超出了配方能记录的坐标范围（±1000000）。</source>
        <translation>无法导出配方：有形状超出了配方能记录的坐标范围（±1000000）。</translation>
    </message>
    <message>
        <source>无法导出配方 %1：文件名必须以 .json 结尾。</source>
        <translation>无法导出配方 %1：文件名必须以 .json 结尾。</translation>
    </message>
    <message>
        <source>无法导出配方：它将超过 16 MiB，超出 quorix-render 能读取的大小。</source>
        <translation>无法导出配方：它将超过 16 MiB，超出 quorix-render 能读取的大小。</translation>
    </message>
    <message>
        <source>无法导出配方：有一步未能记录（%1）。</source>
        <translation>无法导出配方：有一步未能记录（%1）。</translation>
    </message>
    <message>
        <source>WebP 图片无效。</source>
        <translation>WebP 图片无效。</translation>
    </message>
    <message>
        <source>无法保存 %1：文件名必须以 %2 之一结尾。</source>
        <translation>无法保存 %1：文件名必须以 %2 之一结尾。</translation>
    </message>
    <message>
        <source>使用指南</source>
        <translation>使用指南</translation>
    </message>
    <message>
        <source>打开图标</source>
        <translation>打开图标</translation>
    </message>
    <message>
        <source>SVG 图标 (*.svg)</source>
        <translation>SVG 图标 (*.svg)</translation>
    </message>
    <message>
        <source>打开遮罩</source>
        <translation>打开遮罩</translation>
    </message>
    <message>
        <source>带透明度的图片 (*.png *.webp)</source>
        <translation>带透明度的图片 (*.png *.webp)</translation>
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
        <translation>效果</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>光源与圆角</source>
        <translation>光源与圆角</translation>
    </message>
    <message>
        <source>轮廓线</source>
        <translation>轮廓线</translation>
    </message>
    <message>
        <source>阴影</source>
        <translation>阴影</translation>
    </message>
    <message>
        <source>内阴影</source>
        <translation>内阴影</translation>
    </message>
    <message>
        <source>外发光</source>
        <translation>外发光</translation>
    </message>
    <message>
        <source>焦点环</source>
        <translation>焦点环</translation>
    </message>
</context>
<context>
    <name>quorix::TShapeForm</name>
    <message>
        <source>外形</source>
        <translation>外形</translation>
    </message>
</context>
<context>
    <name>quorix::TSurfaceForm</name>
    <message>
        <source>表面</source>
        <translation>表面</translation>
    </message>
    <message>
        <source>选择颜色</source>
        <translation>选择颜色</translation>
    </message>
    <message>
        <source>选择纹理</source>
        <translation>选择纹理</translation>
    </message>
    <message>
        <source>纹理着色</source>
        <translation>纹理着色</translation>
    </message>
    <message>
        <source>3D 对比度：%1</source>
        <translation>3D 对比度：%1</translation>
    </message>
    <message>
        <source>不透明度：%1%</source>
        <translation>不透明度：%1%</translation>
    </message>
    <message>
        <source>光泽度：%1</source>
        <translation>光泽度：%1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1：%2</translation>
    </message>
</context>
<context>
    <name>quorix::TTexDialog</name>
    <message>
        <source>选择纹理      </source>
        <translation>选择纹理      </translation>
    </message>
    <message>
        <source>纹理文件      (*.bmp, *.jpg, *.jpeg, *.png)</source>
        <translation>纹理文件      (*.bmp, *.jpg, *.jpeg, *.png)</translation>
    </message>
</context>
<context>
    <name>quorix::TTextDialog</name>
    <message>
        <source>左对齐</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>右对齐</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>文字[&amp;T]:</source>
        <translation>文字[&amp;T]:</translation>
    </message>
    <message>
        <source>字体[&amp;F]:</source>
        <translation>字体[&amp;F]:</translation>
    </message>
    <message>
        <source>大小[&amp;S]:</source>
        <translation>大小[&amp;S]:</translation>
    </message>
    <message>
        <source> 像素</source>
        <translation> 像素</translation>
    </message>
    <message>
        <source>粗体[&amp;B]</source>
        <translation>粗体[&amp;B]</translation>
    </message>
    <message>
        <source>斜体[&amp;I]</source>
        <translation>斜体[&amp;I]</translation>
    </message>
    <message>
        <source>对齐[&amp;A]:</source>
        <translation>对齐[&amp;A]:</translation>
    </message>
    <message>
        <source>单击画布放置[&amp;C]</source>
        <translation>单击画布放置[&amp;C]</translation>
    </message>
    <message>
        <source>居中于上一个形状[&amp;L]</source>
        <translation>居中于上一个形状[&amp;L]</translation>
    </message>
</context>
</TS>
