<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>MessageText</name>
    <message>
        <source>信号 %1</source>
        <translation>signal %1</translation>
    </message>
    <message>
        <source>信号 %1 (%2)</source>
        <translation>signal %1 (%2)</translation>
    </message>
    <message>
        <source>退出码 %1</source>
        <translation>exit status %1</translation>
    </message>
    <message>
        <source>等待状态 %1</source>
        <translation>wait status %1</translation>
    </message>
    <message>
        <source>找不到文件“%1”</source>
        <translation>File not found: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>“%1”是文件夹，不是媒体文件</source>
        <translation>&quot;%1&quot; is a folder, not a media file</translation>
    </message>
    <message>
        <source>“%1”是命名管道(FIFO)，不是媒体文件，未读取</source>
        <translation>&quot;%1&quot; is a FIFO (named pipe), not a media file: not read</translation>
    </message>
    <message>
        <source>“%1”是套接字，不是媒体文件，未读取</source>
        <translation>&quot;%1&quot; is a socket, not a media file: not read</translation>
    </message>
    <message>
        <source>“%1”是设备，不是媒体文件，未读取</source>
        <translation>&quot;%1&quot; is a device, not a media file: not read</translation>
    </message>
    <message>
        <source>“%1”不是普通文件，未读取</source>
        <translation>&quot;%1&quot; is not a regular file: not read</translation>
    </message>
    <message>
        <source>文件“%1”是空的</source>
        <translation>The file is empty: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>无法把“%1”作为视频或音频文件读取</source>
        <translation>Cannot read &quot;%1&quot; as media</translation>
    </message>
    <message>
        <source>无法读取“%1”中的视频和音频流</source>
        <translation>Cannot read the streams of &quot;%1&quot;</translation>
    </message>
    <message>
        <source>未知的输入格式“%1”</source>
        <translation>Unknown input format &quot;%1&quot;</translation>
    </message>
    <message>
        <source>源文件没有声音，而输出格式“%1”只含声音</source>
        <translation>The source has no audio stream, and the output &quot;%1&quot; holds only audio</translation>
    </message>
    <message>
        <source>源文件没有视频，而输出格式“%1”只含视频</source>
        <translation>The source has no video stream, and the output &quot;%1&quot; holds only video</translation>
    </message>
    <message>
        <source>磁盘已满，“%1”无法写完</source>
        <translation>The disk is full: &quot;%1&quot; cannot be written to the end</translation>
    </message>
    <message>
        <source>“%1”的转换进程意外结束：%2</source>
        <translation>&quot;%1&quot;: the conversion process ended unexpectedly: %2</translation>
    </message>
    <message>
        <source>“%1”的转换已有 %2 秒没有进展，已被结束</source>
        <translation>&quot;%1&quot;: the conversion made no progress for %2 s and was ended</translation>
    </message>
    <message>
        <source>“%1”的转换未能在 %2 秒内停止，已被结束，没有保留输出</source>
        <translation>&quot;%1&quot;: the conversion did not stop within %2 s and was ended; nothing was kept</translation>
    </message>
    <message>
        <source>“%1”没有可转换的声音</source>
        <translation>&quot;%1&quot; has no audio stream to convert</translation>
    </message>
    <message>
        <source>“%1”没有可转换的视频或声音</source>
        <translation>&quot;%1&quot; has no video or audio stream to convert</translation>
    </message>
    <message>
        <source>文件“%1”不完整：只有 %2 字节，而它的索引指向 %3 字节</source>
        <translation>The file &quot;%1&quot; is cut short: %2 bytes of the %3 its index refers to</translation>
    </message>
    <message>
        <source>“%1”中没有可以解码的视频或声音</source>
        <translation>&quot;%1&quot; contains no audio or video that can be decoded</translation>
    </message>
    <message>
        <source>无法从“%1”解码出画面</source>
        <translation>No picture can be decoded from &quot;%1&quot;</translation>
    </message>
    <message>
        <source>无法从“%1”解码出声音</source>
        <translation>No sound can be decoded from &quot;%1&quot;</translation>
    </message>
    <message>
        <source>输出文件夹“%1”不存在</source>
        <translation>The output folder &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>输出“%1”是一个文件夹</source>
        <translation>The output &quot;%1&quot; is a folder</translation>
    </message>
    <message>
        <source>输出文件“%1”已经存在</source>
        <translation>The output file &quot;%1&quot; already exists</translation>
    </message>
    <message>
        <source>无法写入“%1”所在的输出文件夹</source>
        <translation>Cannot write into the output folder of &quot;%1&quot;</translation>
    </message>
    <message>
        <source>转换完成的文件无法命名为“%1”</source>
        <translation>The finished output could not be named &quot;%1&quot;</translation>
    </message>
    <message>
        <source>“%1”转换失败</source>
        <translation>The conversion of &quot;%1&quot; failed</translation>
    </message>
    <message>
        <source>编码器“%2”在转换“%1”时出错</source>
        <translation>The encoder &quot;%2&quot; failed while converting &quot;%1&quot;</translation>
    </message>
    <message>
        <source>处理“%1”的画面或声音时出错</source>
        <translation>Filtering the picture or sound of &quot;%1&quot; failed</translation>
    </message>
    <message>
        <source>无法读取水印图片“%1”，它须是 BMP、PNG 或 JPEG 图片</source>
        <translation>The watermark picture &quot;%1&quot; cannot be read: it must be a BMP, PNG or JPEG picture</translation>
    </message>
    <message>
        <source>“%1”的画面已损坏：在 %2 处出错中断(全长 %3)</source>
        <translation>The picture of &quot;%1&quot; is damaged: it ended with errors at %2 of %3</translation>
    </message>
    <message>
        <source>“%1”的画面已损坏：在 %2 处出错中断</source>
        <translation>The picture of &quot;%1&quot; is damaged: it ended with errors at %2</translation>
    </message>
    <message>
        <source>“%1”的声音已损坏：在 %2 处出错中断(全长 %3)</source>
        <translation>The sound of &quot;%1&quot; is damaged: it ended with errors at %2 of %3</translation>
    </message>
    <message>
        <source>“%1”的声音已损坏：在 %2 处出错中断</source>
        <translation>The sound of &quot;%1&quot; is damaged: it ended with errors at %2</translation>
    </message>
    <message>
        <source>“%1”已损坏：在 %2 处出错中断(全长 %3)</source>
        <translation>&quot;%1&quot; is damaged: it ended with errors at %2 of %3</translation>
    </message>
    <message>
        <source>“%1”已损坏：在 %2 处出错中断</source>
        <translation>&quot;%1&quot; is damaged: it ended with errors at %2</translation>
    </message>
    <message>
        <source>无法转换“%1”</source>
        <translation>&quot;%1&quot; cannot be converted</translation>
    </message>
    <message>
        <source>“%1”的时间戳在 %2 处已损坏</source>
        <translation>The time stamps of &quot;%1&quot; are damaged at %2</translation>
    </message>
    <message>
        <source>读取“%1”的进程意外结束：%2</source>
        <translation>The process reading &quot;%1&quot; ended unexpectedly: %2</translation>
    </message>
    <message>
        <source>读取“%1”的进程 %2 秒内没有回应，已被结束</source>
        <translation>The process reading &quot;%1&quot; gave no answer within %2 s and was ended</translation>
    </message>
</context>
<context>
    <name>TPreviewWindow</name>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>修改设置</source>
        <translation>Change settings</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>转换中</source>
        <translation>Converting</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>转换结束：%1 个成功，%2 个失败</source>
        <translation>Conversion finished: %1 converted, %2 failed</translation>
    </message>
    <message>
        <source>以下文件无法读取:</source>
        <translation>These files cannot be read:</translation>
    </message>
    <message>
        <source>以下文件无法加入转换列表:</source>
        <translation>These files cannot be added to the list:</translation>
    </message>
    <message>
        <source>已完成 %1/%2 个文件</source>
        <translation>Converted %1/%2 files</translation>
    </message>
    <message>
        <source>，失败 %1 个</source>
        <translation>, %1 failed</translation>
    </message>
    <message>
        <source>总进度 %1%</source>
        <translation>Overall %1%</translation>
    </message>
    <message>
        <source>已用时间 %1</source>
        <translation>Elapsed %1</translation>
    </message>
    <message>
        <source>剩余时间 约 %1</source>
        <translation>About %1 left</translation>
    </message>
    <message>
        <source>速度 %1x</source>
        <translation>Speed %1x</translation>
    </message>
    <message>
        <source>正在读取文件…</source>
        <translation>Reading files…</translation>
    </message>
    <message>
        <source>Tarvello视频转换工具V2009.4 - [最快的视频转换工具] - [免费] - </source>
        <translation>Tarvello Video Converter V2009.4 - [the fastest video converter] - [free] - </translation>
    </message>
    <message>
        <source>转换、水印、剪辑、滤镜、调音、调幅、压缩、优化、预览、批量、最快 ，集于一身！</source>
        <translation>Convert, watermark, clip, filter, volume, resize, compress, optimise, preview, batch: fastest, all in one!</translation>
    </message>
    <message>
        <source>源视频</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>总时间</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>输出视频</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>转换进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>帧速率</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>当前时间</source>
        <translation>Current time</translation>
    </message>
    <message>
        <source>输出大小</source>
        <translation>Output size</translation>
    </message>
    <message>
        <source>请将待转换的视频加入到这个列表中</source>
        <translation>Add the videos to convert to this list</translation>
    </message>
    <message>
        <source>添加视频</source>
        <translation>Add video</translation>
    </message>
    <message>
        <source>同时转换文件数 </source>
        <translation>Files at the same time </translation>
    </message>
    <message>
        <source>边转换边预览</source>
        <translation>Preview while converting</translation>
    </message>
    <message>
        <source>同时转换文件数多于一个时（并发数多于1），无法启用实时预览</source>
        <translation>The live preview cannot be used while more than one file is converted at the same time</translation>
    </message>
    <message>
        <source>开始转换</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>清空重来</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>软件介绍</source>
        <translation>About</translation>
    </message>
    <message>
        <source>使用教程</source>
        <translation>Tutorial</translation>
    </message>
    <message>
        <source>视频加密</source>
        <translation>Video encryption</translation>
    </message>
    <message>
        <source>官方站点</source>
        <translation>Web site</translation>
    </message>
    <message>
        <source>更多菜单</source>
        <translation>More menus</translation>
    </message>
    <message>
        <source>移除选择行</source>
        <translation>Remove selected row</translation>
    </message>
    <message>
        <source>清空列表重新开始</source>
        <translation>Clear the list and start again</translation>
    </message>
    <message>
        <source>播放输出文件</source>
        <translation>Play output file</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>视频/音频/图像文件</source>
        <translation>Video/audio/image files</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>音频</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>图像</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>所有文件</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>配置信息无法读取</source>
        <translation>The configuration cannot be read</translation>
    </message>
    <message>
        <source>配置文件无法读取</source>
        <translation>The configuration file cannot be read</translation>
    </message>
    <message>
        <source>确信要停止转换吗？</source>
        <translation>Do you really want to stop the conversion?</translation>
    </message>
    <message>
        <source>解码包未找到，软件可能损坏或相关组件丢失，请重新安装本软件:</source>
        <translation>The decoder package was not found; the program may be damaged or parts of it missing. Please reinstall it:</translation>
    </message>
    <message>
        <source>转换失败:</source>
        <translation>Converting failed:</translation>
    </message>
    <message>
        <source>文件装入失败:</source>
        <translation>The file could not be loaded:</translation>
    </message>
    <message>
        <source>文件打开失败:</source>
        <translation>The file could not be opened:</translation>
    </message>
    <message>
        <source>无法输出转换后的文件，错误:</source>
        <translation>The converted file cannot be written, error:</translation>
    </message>
    <message>
        <source>确信要清空列表吗？</source>
        <translation>Do you really want to clear the list?</translation>
    </message>
    <message>
        <source>任务列表</source>
        <translation>Task list</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>未完成的任务可以在下次启动时恢复。</source>
        <translation>The unfinished tasks can be restored the next time the program starts.</translation>
    </message>
    <message numerus="yes">
        <source>恢复上次未完成的 %n 个任务？</source>
        <translation>
            <numerusform>Restore the unfinished task from last time?</numerusform>
            <numerusform>Restore the %n unfinished tasks from last time?</numerusform>
        </translation>
    </message>
    <message>
        <source>重新转换</source>
        <translation>Convert again</translation>
    </message>
</context>
<context>
    <name>TfrmOption</name>
    <message>
        <source>对其余 %1 个文件使用相同设置</source>
        <translation>Use the same settings for the other %1 files</translation>
    </message>
    <message>
        <source>时间: </source>
        <translation>Time: </translation>
    </message>
    <message>
        <source>BMP图像 (*.bmp)</source>
        <translation>BMP images (*.bmp)</translation>
    </message>
    <message>
        <source>PNG/JPEG图像 (*.png *.jpg *.jpeg)</source>
        <translation>PNG/JPEG images (*.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>所有图像 (*.bmp *.png *.jpg *.jpeg)</source>
        <translation>All images (*.bmp *.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>没有填写水印的显示时间段.</source>
        <translation>No periods are given for the watermark.</translation>
    </message>
    <message>
        <source>水印的显示时间段中有一个空的时间段.</source>
        <translation>The watermark&apos;s periods contain an empty period.</translation>
    </message>
    <message>
        <source>水印的显示时间段 &quot;%1&quot; 不是 开始-结束 的形式.</source>
        <translation>The watermark period &quot;%1&quot; is not of the form start-end.</translation>
    </message>
    <message>
        <source>水印的显示时间段 &quot;%1&quot; 中的时间太大.</source>
        <translation>The watermark period &quot;%1&quot; has a time that is too large.</translation>
    </message>
    <message>
        <source>水印的显示时间段 &quot;%1&quot; 的结束时间不在开始时间之后.</source>
        <translation>The watermark period &quot;%1&quot; does not end after it starts.</translation>
    </message>
    <message>
        <source>格式: 开始-结束 (毫秒), 多个时间段用逗号分开, 例如 0-5000,10000-15000</source>
        <translation>Format: start-end (milliseconds), periods separated by commas, e.g. 0-5000,10000-15000</translation>
    </message>
    <message>
        <source>预览效果</source>
        <translation>Preview effect</translation>
    </message>
    <message>
        <source>按转换后的样子显示当前图像</source>
        <translation>Show the current frame as the conversion will make it</translation>
    </message>
    <message>
        <source>没有可以预览的视频图像.</source>
        <translation>There is no video picture to preview.</translation>
    </message>
    <message>
        <source>无法预览效果:</source>
        <translation>Cannot preview the effect:</translation>
    </message>
    <message>
        <source>所选的输出格式只含声音，没有可以预览的视频图像.</source>
        <translation>The chosen output format holds sound only: there is no video picture to preview.</translation>
    </message>
    <message>
        <source>预览效果 %1x%2 PTS: %3</source>
        <translation>Preview %1x%2 PTS: %3</translation>
    </message>
    <message>
        <source>设置水印只在指定的时间段内显示.</source>
        <translation>Show the watermark only during the given periods.</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>点击查看当前图像实际尺寸</source>
        <translation>Click to see the picture at its real size</translation>
    </message>
    <message>
        <source>Input folder is located in CD-ROM, please select output folder.</source>
        <translation>Input folder is located in CD-ROM, please select output folder.</translation>
    </message>
    <message>
        <source>选择输出文件夹</source>
        <translation>Choose the output folder</translation>
    </message>
    <message>
        <source>输出文件夹不能指定为光驱 CD-ROM.</source>
        <translation>The output folder cannot be on a CD-ROM drive.</translation>
    </message>
    <message>
        <source>转换输出设置 (温馨提示：对于您不熟悉的参数设置，保持默认设置即可)</source>
        <translation>Output settings (tip: keep the default of any setting you are not sure about)</translation>
    </message>
    <message>
        <source> 请选择输出格式 </source>
        <translation> Choose the output format </translation>
    </message>
    <message>
        <source> 剪辑视频，只转换指定时间段的视频 (秒) </source>
        <translation> Clip: convert only the marked part of the video (seconds) </translation>
    </message>
    <message>
        <source>切入点</source>
        <translation>Mark in</translation>
    </message>
    <message>
        <source>切出点</source>
        <translation>Mark out</translation>
    </message>
    <message>
        <source>剪辑视频</source>
        <translation>Clip the video</translation>
    </message>
    <message>
        <source>拷贝时间戳 (转换 rm/rmvb 可能需要)</source>
        <translation>Copy timestamps (may be needed for rm/rmvb)</translation>
    </message>
    <message>
        <source>兼容时直接复制（不重新编码）</source>
        <translation>Copy compatible streams (no re-encoding)</translation>
    </message>
    <message>
        <source>覆盖已经存在的输出文件</source>
        <translation>Overwrite existing output files</translation>
    </message>
    <message>
        <source>输出文件夹</source>
        <translation>Output folder</translation>
    </message>
    <message>
        <source> 视频水印 </source>
        <translation> Video watermark </translation>
    </message>
    <message>
        <source>转换的同时为视频添加水印</source>
        <translation>Add a watermark while converting</translation>
    </message>
    <message>
        <source>图像水印(请选择BMP格式)   </source>
        <translation>Image watermark (choose a BMP file)   </translation>
    </message>
    <message>
        <source>选择图像</source>
        <translation>Choose image</translation>
    </message>
    <message>
        <source>文本水印</source>
        <translation>Text watermark</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>水印位置左边距 </source>
        <translation>Watermark left margin </translation>
    </message>
    <message>
        <source>顶端 </source>
        <translation>Top </translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>水印全程显示</source>
        <translation>Show the watermark all the time</translation>
    </message>
    <message>
        <source>只在指定时间显示 </source>
        <translation>Show only at these times </translation>
    </message>
    <message>
        <source>图片水印效果一</source>
        <translation>Picture watermark effect 1</translation>
    </message>
    <message>
        <source>图片翻滚</source>
        <translation>Tumbling picture</translation>
    </message>
    <message>
        <source> 视频特效 </source>
        <translation> Video effects </translation>
    </message>
    <message>
        <source>垂直翻转</source>
        <translation>Flip vertically</translation>
    </message>
    <message>
        <source>水平翻转</source>
        <translation>Flip horizontally</translation>
    </message>
    <message>
        <source>底片效果</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>制式(VCD/SVCD/DVD) </source>
        <translation>TV standard (VCD/SVCD/DVD) </translation>
    </message>
    <message>
        <source> 声道 </source>
        <translation> Channels </translation>
    </message>
    <message>
        <source> 音频采样率(Hz) </source>
        <translation> Audio sample rate (Hz) </translation>
    </message>
    <message>
        <source> 音量 </source>
        <translation> Volume </translation>
    </message>
    <message>
        <source>调节音量</source>
        <translation>Adjust volume</translation>
    </message>
    <message>
        <source> 输出视频尺寸 </source>
        <translation> Output frame size </translation>
    </message>
    <message>
        <source> 帧速率(FPS) </source>
        <translation> Frame rate (FPS) </translation>
    </message>
    <message>
        <source> 输出视频长宽比 </source>
        <translation> Output aspect ratio </translation>
    </message>
    <message>
        <source> 比特率 (Kbps) </source>
        <translation> Bit rate (kbps) </translation>
    </message>
    <message>
        <source>视频比特率</source>
        <translation>Video bit rate</translation>
    </message>
    <message>
        <source>音频比特率</source>
        <translation>Audio bit rate</translation>
    </message>
    <message>
        <source> 音频编码 </source>
        <translation> Audio codec </translation>
    </message>
    <message>
        <source> 视频编码 </source>
        <translation> Video codec </translation>
    </message>
    <message>
        <source> 裁剪和抻边 </source>
        <translation> Crop and pad </translation>
    </message>
    <message>
        <source>顶端</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>底端</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>左边</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右边</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>抻边</source>
        <translation>Pad</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>预设</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>保存为预设…</source>
        <translation>Save as preset…</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Delete preset</translation>
    </message>
    <message>
        <source>预设无法读取:</source>
        <translation>The preset could not be read:</translation>
    </message>
    <message>
        <source>预设名称:</source>
        <translation>Preset name:</translation>
    </message>
    <message>
        <source>预设无法保存:</source>
        <translation>The preset could not be saved:</translation>
    </message>
    <message>
        <source>内置预设不能删除</source>
        <translation>A built-in preset cannot be deleted</translation>
    </message>
    <message>
        <source>确信要删除预设吗？</source>
        <translation>Do you really want to delete the preset?</translation>
    </message>
    <message>
        <source>手机 MP4 720p</source>
        <translation>Phone MP4 720p</translation>
    </message>
    <message>
        <source>格式: 开始-结束[,开始-结束[,...]], 时间以毫秒为单位</source>
        <translation>Format: start-end[,start-end[,...]], times in milliseconds</translation>
    </message>
    <message>
        <source>例如: 0-5000,10000-15000 表示水印只在 0 到 5000 毫秒和 10000 到 15000 毫秒之间显示</source>
        <translation>Example: 0-5000,10000-15000 shows the watermark only from 0 to 5000 ms and from 10000 to 15000 ms</translation>
    </message>
    <message>
        <source>VP9 视频 + Opus 音频，适合网页；HDR 来源转换为 SDR</source>
        <translation>VP9 video + Opus audio, for the web; an HDR source is converted to SDR</translation>
    </message>
    <message>
        <source>H.265 视频 + AAC 音频，文件小；10 位的来源保持 10 位，HDR 保持 HDR</source>
        <translation>H.265 video + AAC audio, small files; a 10-bit source stays 10-bit, HDR stays HDR</translation>
    </message>
    <message>
        <source>AV1 视频 + Opus 音频，文件更小；10 位的来源保持 10 位，HDR 保持 HDR</source>
        <translation>AV1 video + Opus audio, smaller files; a 10-bit source stays 10-bit, HDR stays HDR</translation>
    </message>
    <message>
        <source>GIF 动画：每秒 15 帧，最宽 480 像素（除非设置了尺寸），没有声音；HDR 来源转换为 SDR</source>
        <translation>Animated GIF: 15 frames a second, at most 480 pixels wide (unless a size is set), no sound; an HDR source is converted to SDR</translation>
    </message>
    <message>
        <source>只有声音：AAC 编码，装在 MP4 里</source>
        <translation>Sound only: AAC in an MP4 file</translation>
    </message>
    <message>
        <source>只有声音：FLAC 无损压缩</source>
        <translation>Sound only: FLAC, lossless</translation>
    </message>
    <message>
        <source>只有声音：Opus 编码，装在 Ogg 里</source>
        <translation>Sound only: Opus in an Ogg file</translation>
    </message>
    <message>
        <source>网页 WebM</source>
        <translation>Web WebM</translation>
    </message>
    <message>
        <source>HEVC 存档</source>
        <translation>HEVC archive</translation>
    </message>
    <message>
        <source>FLAC 音乐</source>
        <translation>FLAC music</translation>
    </message>
    <message>
        <source>HDR 来源：此格式保持 HDR（10 位）</source>
        <translation>HDR source: this format keeps HDR (10-bit)</translation>
    </message>
    <message>
        <source>HDR 来源：此格式会转换为 SDR（色调映射）</source>
        <translation>HDR source: this format converts it to SDR (tone-mapped)</translation>
    </message>
    <message>
        <source>HDR 来源：此格式会转换为 SDR（色调映射），直接复制时除外</source>
        <translation>HDR source: tone-mapped to SDR unless copied unchanged</translation>
    </message>
    <message>
        <source>输出文件夹无法写入，请选择其他输出文件夹:</source>
        <translation>The output folder cannot be written to; please choose another output folder:</translation>
    </message>
    <message>
        <source>按现在的设置做不出这一时刻的画面</source>
        <translation>The picture at this moment cannot be made with these settings</translation>
    </message>
    <message>
        <source> 去隔行 </source>
        <translation> Deinterlace </translation>
    </message>
    <message>
        <source> 音轨和字幕 </source>
        <translation> Sound and subtitle tracks </translation>
    </message>
    <message>
        <source>轨道</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>编码</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Marks</translation>
    </message>
    <message>
        <source>字幕烧入画面</source>
        <translation>Burn in</translation>
    </message>
    <message>
        <source>添加字幕文件...</source>
        <translation>Add file...</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>default</translation>
    </message>
    <message>
        <source>强制</source>
        <translation>forced</translation>
    </message>
    <message>
        <source>声音 %1</source>
        <translation>Sound %1</translation>
    </message>
    <message>
        <source>字幕 %1</source>
        <translation>Subtitle %1</translation>
    </message>
    <message>
        <source>来源没有列出音轨和字幕</source>
        <translation>The source lists no sound or subtitle tracks</translation>
    </message>
    <message>
        <source>不烧入，保留格式能容纳的字幕</source>
        <translation>None; keep the subtitles the format holds</translation>
    </message>
    <message>
        <source>保留，并烧入第一条格式不能容纳的</source>
        <translation>Keep, and burn the first the format cannot hold</translation>
    </message>
    <message>
        <source>烧入字幕 %1</source>
        <translation>Burn subtitle %1</translation>
    </message>
    <message>
        <source>只烧入强制字幕</source>
        <translation>Forced cues only</translation>
    </message>
    <message>
        <source>不要字幕</source>
        <translation>No subtitles at all</translation>
    </message>
    <message>
        <source>字幕文件 (*.srt *.ass *.ssa *.vtt)</source>
        <translation>Subtitle files (*.srt *.ass *.ssa *.vtt)</translation>
    </message>
</context>
<context>
    <name>choices</name>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>单声道</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>立体</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>不变</source>
        <translation>Unchanged</translation>
    </message>
    <message>
        <source>原始尺寸</source>
        <translation>Source size</translation>
    </message>
    <message>
        <source>总是</source>
        <translation>Always</translation>
    </message>
    <message>
        <source>从不</source>
        <translation>Never</translation>
    </message>
</context>
</TS>
