# Crops the step icons out of the screenshots taken by icons.sh (SHOTS/<zone>_<building>_<step>.png)
# into content/sprites/CityIcon_<zone>_<building>_<step>.png.
import zlib, struct, sys, json, os
HERE=os.path.dirname(os.path.abspath(__file__)); SHOTS=sys.argv[1]
OUT=os.path.join(HERE,'..','..','content','sprites')
def read_png(p):
    data=open(p,'rb').read(); assert data[:8]==b'\x89PNG\r\n\x1a\n'
    pos=8; idat=b''; w=h=0; ct=0
    while pos<len(data):
        ln,=struct.unpack('>I',data[pos:pos+4]); typ=data[pos+4:pos+8]; body=data[pos+8:pos+8+ln]; pos+=12+ln
        if typ==b'IHDR': w,h,bd,ct,_,_,_=struct.unpack('>IIBBBBB',body); assert bd==8
        elif typ==b'IDAT': idat+=body
    bpp={2:3,6:4}[ct]; raw=zlib.decompress(idat); stride=w*bpp
    rows=[]; prev=bytearray(stride); i=0
    for y in range(h):
        f=raw[i]; line=bytearray(raw[i+1:i+1+stride]); i+=1+stride
        if f==1:
            for x in range(bpp,stride): line[x]=(line[x]+line[x-bpp])&255
        elif f==2:
            for x in range(stride): line[x]=(line[x]+prev[x])&255
        elif f==3:
            for x in range(stride): line[x]=(line[x]+((line[x-bpp] if x>=bpp else 0)+prev[x])//2)&255
        elif f==4:
            for x in range(stride):
                a=line[x-bpp] if x>=bpp else 0; b=prev[x]; c=prev[x-bpp] if x>=bpp else 0
                pa=abs(b-c); pb=abs(a-c); pc=abs(a+b-2*c)
                pr=a if pa<=pb and pa<=pc else (b if pb<=pc else c)
                line[x]=(line[x]+pr)&255
        rows.append(line); prev=line
    return w,h,bpp,rows
def write_png(p,w,h,rows):
    raw=b''.join(b'\x00'+bytes(r) for r in rows)
    def chunk(t,b): return struct.pack('>I',len(b))+t+b+struct.pack('>I',zlib.crc32(t+b)&0xffffffff)
    png=b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,8,6,0,0,0))+chunk(b'IDAT',zlib.compress(raw,9))+chunk(b'IEND',b'')
    open(p+'.tmp','wb').write(png); os.replace(p+'.tmp',p)
src=open(os.path.join(HERE,'gen.py')).read()
exec(src[:src.index('ZONES=[')])  # helpers only
zs=src[src.index('ZONES=['):src.index('XS=[')]
exec(zs)
PPU=1920/(2*5.6); GROUND=960+2.5*PPU
for zi,z in enumerate(ZONES):
    for bi,b in enumerate(z['buildings']):
        S=max(b['w']+1.4,0.35+b['h']+1.9,4.0); Wd=min(S,6.2)
        x0=540-Wd*PPU/2; y1=GROUND+0.2*PPU; y0=y1-S*PPU
        scale=200.0/ (S*PPU); ow=int(round(Wd*PPU*scale)); oh=200
        for l in range(4):
            w,h,bpp,rows=read_png(os.path.join(SHOTS,'%d_%d_%d.png'%(zi,bi,l)))
            out=[]
            for oy in range(oh):
                line=bytearray()
                for ox in range(ow):
                    acc=[0,0,0]
                    for sy in (0.25,0.75):
                        for sx in (0.25,0.75):
                            px=int(x0+(ox+sx)/scale); py=int(y0+(oy+sy)/scale)
                            px=min(max(px,0),w-1); py=min(max(py,0),h-1)
                            r=rows[py]; k=px*bpp
                            acc[0]+=r[k]; acc[1]+=r[k+1]; acc[2]+=r[k+2]
                    line+=bytes([acc[0]//4,acc[1]//4,acc[2]//4,255])
                out.append(line)
            write_png(os.path.join(OUT,'CityIcon_%d_%d_%d.png'%(zi,bi,l)),ow,oh,out)
print('done')
