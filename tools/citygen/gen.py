# Writes the city's content: content/scenes/City.json, content/config/CityConfig.json, the
# inhabitant template and state machines (CityNpc, CityNpc_<pose>), the speech bubble and the
# building-button templates. Building step icons are referenced once their pictures exist in
# content/sprites (tools/citygen/icons.sh draws them).
#   python3 tools/citygen/gen.py
import json, os, copy
ROOT=os.path.join(os.path.dirname(os.path.abspath(__file__)),'..','..','content')
def rt(amin,amax,pos,size,pivot=(0.5,0.5)):
    return {"type":"RectTransform","anchorMin":list(amin),"anchorMax":list(amax),"pivot":list(pivot),"anchoredPosition":list(pos),"sizeDelta":list(size)}
def stretch(pos=(0,0),size=(0,0)): return rt((0,0),(1,1),pos,size)
def center(pos,size): return rt((0.5,0.5),(0.5,0.5),pos,size)
def panel(color,radius=40,rim=None,rimh=0,shadow=True,raycast=False,outline=None,ow=0,gloss=0.0):
    c={"type":"RoundedPanel","color":color,"cornerRadius":radius,"raycastTarget":raycast,"gloss":gloss}
    if rim: c.update({"rimColor":rim,"rimHeight":rimh})
    if shadow: c.update({"shadowColor":"#0B133055","shadowOffset":[0,8],"shadowSpread":4})
    if outline: c.update({"outlineColor":outline,"outlineWidth":ow})
    return c
def text(t,size,color="#FFFFFF",align="MiddleCenter"):
    return {"type":"Text","text":t,"font":"Lato-Black","fontSize":size,"alignment":align,"color":color,"bestFit":True,"minFontSize":18}
def icon(glyph,color="#FFFFFF",accent=None,rot=0):
    c={"type":"VectorIcon","icon":glyph,"color":color}
    if accent: c["accentColor"]=accent
    if rot: c["rotation"]=rot
    return c
def node(name,comps=None,children=None,active=True,**kw):
    n={"name":name}
    if not active: n["active"]=False
    n.update(kw)
    if comps: n["components"]=comps
    if children: n["children"]=children
    return n
def shadowed_label(name,t,size,pos,sz,shade):
    return node(name,[center(pos,sz)],[node("Shadow",[stretch((0,-5)),text(t,size,shade)]),node("Label",[stretch(),text(t,size)])])
def button(name,anchor,pos,size,color,rim,children,extra=None,active=True,radius=None):
    comps=[rt(anchor,anchor,pos,size),panel(color,radius if radius is not None else min(size)/3.2,rim,14,raycast=True,gloss=0.12),
           dict({"type":"CustomButton","transition":"ColorTint"},**(extra or {}))]
    return node(name,comps,children,active)

# ---------------- world art -----------------
def shape(name,kind,size,color,pos=(0,0),order=0,outline=None,ow=0,points=None,radius=None,rot=None,z=None,active=True,layer=None):
    c={"type":"ShapeRenderer","shape":kind,"size":list(size),"color":color,"sortingOrder":order}
    if outline: c.update({"outlineColor":outline,"outlineWidth":ow})
    if points: c["points"]=[list(p) for p in points]
    if radius is not None: c["cornerRadius"]=radius
    p=list(pos)+([z] if z is not None else [])
    n={"name":name,"position":p,"components":[c]}
    if rot is not None: n["rotation"]=rot
    if not active: n["active"]=False
    return n
def wtext(name,t,pos,size,color="#FFFFFF",order=0,outline="#00000000",ow=0):
    return {"name":name,"position":list(pos),"components":[{"type":"TextRenderer","text":t,"font":"Lato-Black","fontSize":size,"color":color,"alignment":"MiddleCenter","outlineColor":outline,"outlineWidth":ow,"sortingOrder":order}]}
INK="#2A2233"
def darker(hexc,f=0.75):
    h=hexc.lstrip('#'); r,g,b=int(h[0:2],16),int(h[2:4],16),int(h[4:6],16)
    return "#%02X%02X%02X"%(int(r*f),int(g*f),int(b*f))

def building_models(spec, bi):
    W,H=spec['w'],spec['h']; wall=spec['wall']; roof=spec['roof']; base=0.35
    o=10+bi  # keep neighbours apart
    # step 0: foundations and the timber frame (behind the walls once they stand)
    f=[shape("Slab","RoundedRect",(W+0.5,base),"#B9B4AA",(0,base/2),order=20,outline=INK,ow=0.04,radius=0.06),
       shape("SlabLine","Rect",(W+0.4,0.06),"#8F897E",(0,base-0.09),order=21)]
    for i,x in enumerate([-W/2+0.15,-W/6,W/6,W/2-0.15]):
        f.append(shape("Post%d"%i,"Rect",(0.14,H*0.8),"#C98B4B",(x,base+H*0.4),order=2,outline=INK,ow=0.03))
    f.append(shape("Beam","Rect",(W,0.14),"#C98B4B",(0,base+H*0.8),order=3,outline=INK,ow=0.03))
    f.append(shape("Beam2","Rect",(W,0.12),"#C98B4B",(0,base+H*0.42),order=3,outline=INK,ow=0.03))
    f.append(shape("Brace","Line",(1,1),"#B07840",(0,0),order=3,points=[(-W/2+0.15,base+0.1),(W/2-0.15,base+H*0.8)]))
    f.append(shape("Bricks","RoundedRect",(0.7,0.35),"#D9684A",(W/2-0.5,base+0.18),order=4,outline=INK,ow=0.03,radius=0.05))
    f.append(shape("Cone","Polygon",(1,1),"#FF8A1F",(-W/2+0.45,base),order=5,outline=INK,ow=0.03,points=[(-0.18,0),(0.18,0),(0,0.45)]))
    # step 1: walls with windows and a door
    w=[shape("Wall","RoundedRect",(W,H),wall,(0,base+H/2),order=30,outline=INK,ow=0.05,radius=0.08)]
    rows,cols=spec.get('grid',(2,3))
    for r in range(rows):
        for c in range(cols):
            x=-W/2+W*(c+0.5)/cols; y=base+H*(0.42+0.5*(r+0.5)/rows) if rows>1 else base+H*0.68
            if r==0 and rows>1: y=base+H*0.62 + (H*0.3)*(r)
            y=base+H*0.35+ (H*0.55)*(r+0.5)/rows + 0.1
            if abs(x)<0.3 and r==0: continue
            w.append(shape("Window%d_%d"%(r,c),"RoundedRect",(min(0.55,W/cols*0.6),min(0.6,H*0.5/rows*0.75)),"#9ED8F5",(x,y),order=31,outline=INK,ow=0.04,radius=0.05))
    w.append(shape("Door","RoundedRect",(0.6,0.95),darker(wall,0.55),(0,base+0.47),order=32,outline=INK,ow=0.04,radius=0.1))
    w.append(shape("Knob","Circle",(0.08,0.08),"#FFD54A",(0.18,base+0.47),order=33))
    # step 2: the roof
    top=base+H; rs=spec.get('roofStyle','gable')
    r=[]
    if rs=='gable':
        r.append(shape("Roof","Polygon",(1,1),roof,(0,top),order=34,outline=INK,ow=0.05,points=[(-W/2-0.3,-0.05),(W/2+0.3,-0.05),(0,H*0.45+0.6)]))
        r.append(shape("Chimney","Rect",(0.3,0.6),darker(roof,0.8),(W/4,top+0.55),order=33,outline=INK,ow=0.04))
    elif rs=='flat':
        r.append(shape("Roof","RoundedRect",(W+0.4,0.4),roof,(0,top+0.15),order=34,outline=INK,ow=0.05,radius=0.08))
        r.append(shape("Tank","RoundedRect",(0.6,0.55),darker(roof,0.8),(-W/4,top+0.6),order=33,outline=INK,ow=0.04,radius=0.12))
    elif rs=='dome':
        r.append(shape("Roof","Ellipse",(W*0.8,H*0.45),roof,(0,top),order=29,outline=INK,ow=0.05))
        r.append(shape("Cap","Rect",(W+0.3,0.3),darker(roof,0.8),(0,top+0.05),order=34,outline=INK,ow=0.04))
        r.append(shape("Tip","Circle",(0.3,0.3),"#FFD54A",(0,top+H*0.23+0.1),order=34,outline=INK,ow=0.04))
    elif rs=='spire':
        r.append(shape("Roof","RoundedRect",(W+0.3,0.35),roof,(0,top+0.12),order=34,outline=INK,ow=0.05,radius=0.06))
        r.append(shape("Spire","Polygon",(1,1),darker(roof,0.85),(0,top+0.3),order=33,outline=INK,ow=0.04,points=[(-0.35,0),(0.35,0),(0,1.6)]))
    elif rs=='tower':  # lighthouse: lantern and cap
        r.append(shape("Lantern","RoundedRect",(W*0.8,0.8),"#FFF3B0",(0,top+0.4),order=34,outline=INK,ow=0.05,radius=0.1))
        r.append(shape("Roof","Polygon",(1,1),roof,(0,top+0.8),order=35,outline=INK,ow=0.05,points=[(-W/2-0.1,0),(W/2+0.1,0),(0,0.9)]))
    # step 3: decorations — awning, sign, plants, flag, lights
    d=[]
    stripes=6
    for i in range(stripes):
        x=-W/2+W*(i+0.5)/stripes
        d.append(shape("Awning%d"%i,"RoundedRect",(W/stripes,0.32),spec['accent'] if i%2==0 else "#FFFFFF",(x,base+1.12),order=40,outline=INK,ow=0.03,radius=0.08))
    board=max(min(W-0.2,2.8),0.19*len(spec['name'])+0.4)
    d.append(shape("SignBoard","RoundedRect",(board,0.5),"#FFFFFF",(0,base+H-0.35),order=41,outline=INK,ow=0.05,radius=0.12))
    d.append(wtext("SignText",spec['name'].upper(),(0,base+H-0.35),0.28,spec['accent'],order=42))
    for s,x in ((-1,-W/2-0.25),(1,W/2+0.25)):
        d.append(shape("Pot%d"%s,"RoundedRect",(0.4,0.35),"#C0663A",(x,0.18),order=40,outline=INK,ow=0.03,radius=0.06))
        d.append(shape("Bush%d"%s,"Circle",(0.6,0.6),"#3DBA5A",(x,0.6),order=39,outline=INK,ow=0.03))
        d.append(shape("Flower%d"%s,"Circle",(0.16,0.16),"#FF5C8A",(x+0.12,0.72),order=41))
    fx=-W/2+0.2
    d.append(shape("Pole","Rect",(0.07,1.3),"#7A7F8C",(fx,top+0.65),order=36))
    d.append(shape("Flag","Polygon",(1,1),spec['accent'],(fx+0.03,top+1.0),order=36,outline=INK,ow=0.03,points=[(0,0),(0,0.32),(0.6,0.16)]))
    for i in range(5):
        x=-W/2+W*(i+0.5)/5
        d.append(shape("Bulb%d"%i,"Circle",(0.14,0.14),["#FFD54A","#FF6B6B","#6BD3FF","#8CFF6B","#FF9BE0"][i],(x,top-0.1),order=42,outline=INK,ow=0.02))
    return [node("Foundations",children=f),node("Walls",children=w),node("Roof",children=r),node("Decorated",children=d)]

ZONES=[
 dict(name="Old Town",min=4,sky="#8ED3FF",ground="#6CC24A",groundTop="#86D95E",far="#5FB0E0",hill="#7FCB6A",sign="OLD TOWN",
      buildings=[
       dict(name="Corner Shop",w=3.0,h=2.6,wall="#FFB86B",roof="#D9534F",accent="#E8454A",prices=[100,200,300,450]),
       dict(name="Diner",w=3.4,h=2.2,wall="#FF8FA3",roof="#4A90E2",accent="#2F7DE1",roofStyle="flat",grid=(1,3),prices=[150,250,400,550]),
       dict(name="Gas Station",w=3.4,h=2.0,wall="#FFE066",roof="#E94F37",accent="#E94F37",roofStyle="flat",grid=(1,2),prices=[200,350,500,650]),
       dict(name="Hideout",w=3.0,h=2.8,wall="#B48CFF",roof="#5B3FA0",accent="#7B4FE0",prices=[0,150,300,450]),
       dict(name="Town Hall",w=3.6,h=3.4,wall="#F4F1E8",roof="#3AAFA9",accent="#2B8C87",roofStyle="dome",grid=(2,3),prices=[300,450,600,800])]),
 dict(name="Harbour",min=12,sky="#9FE3FF",ground="#A8784A",groundTop="#C4925E",far="#2F9FE0",hill="#45B7F0",sign="HARBOUR",sea=True,
      buildings=[
       dict(name="Pier",w=3.2,h=1.9,wall="#6FD3C9",roof="#2F6690",accent="#2F6690",roofStyle="flat",grid=(1,3),prices=[250,400,600,800]),
       dict(name="Warehouse",w=3.6,h=2.6,wall="#D97B5A",roof="#6B4E3D",accent="#B04A2E",grid=(2,3),prices=[500,700,900,1100]),
       dict(name="Lighthouse",w=1.6,h=4.2,wall="#FFFFFF",roof="#E63946",accent="#E63946",roofStyle="tower",grid=(3,1),prices=[600,800,1000,1200]),
       dict(name="Fish Market",w=3.4,h=2.3,wall="#8EC5FF",roof="#F4A259",accent="#F27F1B",grid=(1,3),prices=[0,650,850,1000]),
       dict(name="Yacht Club",w=3.4,h=2.8,wall="#F9F7F3",roof="#1D3557",accent="#1D3557",roofStyle="flat",grid=(2,3),prices=[800,1100,1400,1700])]),
 dict(name="Downtown",min=25,sky="#C9B8FF",ground="#6E7380",groundTop="#8A909E",far="#9B8FD6",hill="#8C80C9",sign="DOWNTOWN",skyline=True,
      buildings=[
       dict(name="Bank",w=3.4,h=3.2,wall="#E9E2C8",roof="#B08D57",accent="#8A6A2E",roofStyle="gable",grid=(2,3),prices=[1000,1400,1800,2200]),
       dict(name="Casino",w=3.6,h=3.0,wall="#D7263D",roof="#F4D35E",accent="#F4B400",roofStyle="dome",grid=(2,3),prices=[1200,1600,2000,2400]),
       dict(name="Hotel",w=3.0,h=4.2,wall="#6CA6C1",roof="#27476E",accent="#27476E",roofStyle="flat",grid=(4,3),prices=[1100,1500,1900,2300]),
       dict(name="Plaza",w=3.6,h=2.4,wall="#F7B2BD",roof="#8E5572",accent="#8E5572",roofStyle="flat",grid=(1,4),prices=[0,900,1300,1700]),
       dict(name="Skyscraper",w=2.6,h=5.2,wall="#A0C4FF",roof="#3A506B",accent="#3A506B",roofStyle="spire",grid=(5,2),prices=[1500,2000,2600,3200])]),
]
XS=[-10,-5,0,5,10]; GY=-2.6
cfg={"type":"CityConfig","listZone":[]}
zones=[]; anchors=[]; sceneries=[]
NPC_COLORS=[("#E85D75","#F1C27D","#3B2F2F"),("#4ECDC4","#E0AC69","#222222"),("#FFB703","#C68642","#5A3825"),("#8338EC","#F1C27D","#111111"),("#3A86FF","#8D5524","#2B2B2B"),("#FB5607","#FFDBAC","#7A4A2A")]
def npc(name,pos,kind,colors,extra=None,walk=None):
    shirt,skin,hair=colors
    ov={"Model/Rig/Pose/Body":{"ShapeRenderer":{"color":shirt}},"Model/Rig/Pose/Head":{"ShapeRenderer":{"color":skin}},
        "Model/Rig/Pose/Head/Hair":{"ShapeRenderer":{"color":hair}},
        "Model/Rig/Pose/ArmLeft/Shape":{"ShapeRenderer":{"color":shirt}},"Model/Rig/Pose/ArmRight/Shape":{"ShapeRenderer":{"color":shirt}},
        "Model/Rig/Pose/ArmLeft/Hand":{"ShapeRenderer":{"color":skin}},"Model/Rig/Pose/ArmRight/Hand":{"ShapeRenderer":{"color":skin}},
        "Model":{"Animator":{"controller":"CityNpc_"+kind}}}
    n={"template":"CityNpc","name":name,"position":list(pos)+[0],"overrides":ov,
       "addComponents":[{"type":"CityCharacter","npcType":kind}]}
    return n
for zi,z in enumerate(ZONES):
    zc={"minLevelToUnlock":z['min'],"zoneName":z['name'],"listBuilding":[]}
    bnodes=[]
    for bi,b in enumerate(z['buildings']):
        zc["listBuilding"].append({"buidingName":b['name'],"listPrice":b['prices'],"listIcon":[("CityIcon_%d_%d_%d"%(zi,bi,l)) if os.path.exists(ROOT+"/sprites/CityIcon_%d_%d_%d.png"%(zi,bi,l)) else None for l in range(4)]})
        kids=building_models(b,bi)
        kids.append({"name":"camPos","position":[XS[bi],-0.1,-10]})
        bnodes.append(node(b['name'],children=kids,position=[XS[bi],GY]))
    cfg["listZone"].append(zc)
    zones.append(node("Zone%d"%zi,children=bnodes))
    anchors.append({"name":"CamZone%d"%zi,"position":[0,-0.1,-10]})
    # scenery
    s=[shape("Sky","Rect",(80,40),z['sky'],(0,8),order=-100,z=5)]
    s.append(shape("Sun","Circle",(2.4,2.4),"#FFF2A8",(6,6.2),order=-99,z=5))
    for i,(x,y,sc) in enumerate([(-12,5.5,1.2),(-4,6.6,0.9),(3,5.0,1.0),(13,6.0,1.3),(20,5.2,1.0),(-20,6.2,1.1)]):
        for j,(dx,dy,r) in enumerate([(0,0,1.2),(0.8,0.25,1.0),(-0.8,0.15,0.9)]):
            s.append(shape("Cloud%d_%d"%(i,j),"Circle",(r*sc,r*sc),"#FFFFFF",(x+dx*sc,y+dy*sc),order=-98,z=5))
    if z.get('skyline'):
        for i in range(16):
            x=-24+i*3.1; h=3+((i*37)%5)*1.1
            s.append(shape("Tower%d"%i,"Rect",(2.2,h),z['far'],(x,GY+h/2),order=-90,z=5))
            for k in range(int(h)):
                s.append(shape("Lit%d_%d"%(i,k),"Rect",(0.3,0.3),"#FFE9A8",(x-0.5+(k%2),GY+0.7+k),order=-89,z=5))
    else:
        for i in range(9):
            x=-24+i*6; 
            s.append(shape("Hill%d"%i,"Ellipse",(9,4.5+(i%3)),z['hill'] if i%2 else darker(z['hill'],0.9),(x,GY+0.3),order=-90,z=5))
    if z.get('sea'):
        s.append(shape("Sea","Rect",(80,2.6),z['far'],(0,GY+1.1),order=-85,z=5))
        for i in range(14):
            s.append(shape("Wave%d"%i,"Capsule",(1.2,0.12),"#BFEFFF",(-26+i*4,GY+1.6+(i%2)*0.5),order=-84,z=5))
        for i,x in enumerate([-16,17]):
            s.append(shape("Boat%d"%i,"Polygon",(1,1),"#FFFFFF",(x,GY+0.6),order=-83,outline=INK,ow=0.04,points=[(-1.2,0.4),(1.2,0.4),(0.8,-0.2),(-0.8,-0.2)],z=5))
            s.append(shape("Sail%d"%i,"Polygon",(1,1),"#FF6B6B",(x,GY+1.0),order=-83,outline=INK,ow=0.04,points=[(0,0),(0,1.6),(1.0,0)],z=5))
    if not z.get('sea'):
        for i in range(10):
            x=-22+i*5-2.5
            s.append(shape("Trunk%d"%i,"Rect",(0.3,1.0),"#8B5A2B",(x,GY+0.5),order=-80,outline=INK,ow=0.03,z=5))
            s.append(shape("Crown%d"%i,"Circle",(1.4,1.4),"#2FA84F" if z['ground']=="#6CC24A" else "#5E9E6E",(x,GY+1.4),order=-79,outline=INK,ow=0.03,z=5))
    # the ground: a 3D box on CityGround under the surface, for the build effect
    ground={"name":"Ground","layer":"CityGround","position":[0,GY-2],"components":[
        {"type":"ShapeRenderer","shape":"Rect","size":[80,4],"color":z['ground'],"sortingOrder":-70},
        {"type":"BoxCollider","size":[80,4,1]}],
        "children":[shape("Surface","Rect",(80,0.35),z['groundTop'],(0,2-0.17),order=-69),
                    shape("Road","Rect",(80,1.0),"#5A5F6B" if not z.get('sea') else "#8A5A33",(0,0.9),order=-68),
                    ]+[shape("Dash%d"%i,"Rect",(0.8,0.12),"#FFFFFF",(-38+i*2.4,0.9),order=-67) for i in range(33)]}
    s.append(ground)
    # lots where buildings rise
    for bi in range(5):
        s.append(shape("Lot%d"%bi,"Ellipse",(3.6,0.5),darker(z['groundTop'],0.8),(XS[bi],GY+0.05),order=-60))
    # a standing banner in the room left of building 0, whole on screen when the camera is there
    name=wtext("Name",z['sign'],(0,2.0),0.34,"#2A2233",order=-48); name["rotation"]=90
    s.append(node("ZoneSign",position=[-12.5,GY],children=[
        shape("Post","Rect",(0.16,3.4),"#8B5A2B",(0,1.7),order=-50,outline=INK,ow=0.03),
        shape("Board","RoundedRect",(0.62,2.5),"#FFFFFF",(0,2.0),order=-49,outline=INK,ow=0.05,radius=0.15),
        name]))
    # inhabitants
    kinds={0:[("Idle",(-7.5,GY)),("Sit",(2.5,GY)),("Lie_Castle_1",(7.4,GY+0.1))],
           1:[("Idle",(-7.4,GY)),("Float",(2.6,GY+1.1)),("Sit",(7.5,GY))],
           2:[("Idle",(-7.5,GY)),("Lie_Castle_2",(2.5,GY+0.1)),("Sit",(7.5,GY))]}[zi]
    people=[]
    for k,(kind,pos) in enumerate(kinds):
        n=npc("Npc%d_%s"%(zi,kind),pos,kind,NPC_COLORS[(zi*2+k)%6])
        people.append(n)
    # walkers on the street, each on its own loop
    for k,(x0,x1,brk) in enumerate([(-12,-2,True),(3,12,False)]):
        way={"name":"Way%d"%k,"children":[{"name":"P%d"%i,"position":[x,GY-0.3 if k==0 else GY-0.45]} for i,x in enumerate([x0,(x0+x1)/2,x1,(x0+x1)/2])]}
        people.append(way)
        n={"template":"CityNpc","name":"Walker%d_%d"%(zi,k),"position":[x0,GY-0.3],"overrides":{
            "Model":{"Animator":{"controller":"CityNpc_Walk"}},
            "Model/Rig/Pose/Body":{"ShapeRenderer":{"color":NPC_COLORS[(zi+k+3)%6][0]}},
            "Model/Rig/Pose/ArmLeft/Shape":{"ShapeRenderer":{"color":NPC_COLORS[(zi+k+3)%6][0]}},
            "Model/Rig/Pose/ArmRight/Shape":{"ShapeRenderer":{"color":NPC_COLORS[(zi+k+3)%6][0]}}},
            "addComponents":[{"type":"CityCharaterWalk","npcType":"Walk","way":"Scenery/Scenery%d/Way%d"%(zi,k),"speed":1.2,"needBreak":brk}]}
        people.append(n)
    s+=people
    sceneries.append(node("Scenery%d"%zi,children=s,active=False))
json.dump(cfg,open(ROOT+'/config/CityConfig.json','w'),indent=2)

# ---------------- inhabitant template and its state machines ----------------
def leg(name,x,col):
    return node(name,position=[x,-0.17],children=[shape("Shape","RoundedRect",(0.22,0.42),col,(0,-0.19),order=51,radius=0.1)])
def arm(name,x,col,skin):
    return node(name,position=[x,0.26],children=[shape("Shape","RoundedRect",(0.13,0.38),col,(0,-0.17),order=51,radius=0.06),
                                                 shape("Hand","Circle",(0.13,0.13),skin,(0,-0.34),order=51)])
pose=node("Pose",children=[leg("LegLeft",-0.13,"#2B3A55"),leg("LegRight",0.13,"#2B3A55"),
    arm("ArmLeft",-0.34,"#E85D75","#F1C27D"),arm("ArmRight",0.34,"#E85D75","#F1C27D"),
    node("Body",[{"type":"ShapeRenderer","shape":"RoundedRect","size":[0.62,0.56],"color":"#E85D75","sortingOrder":52,"outlineColor":INK,"outlineWidth":0.04,"cornerRadius":0.14}],position=[0,0.04]),
    node("Head",[{"type":"ShapeRenderer","shape":"Circle","size":[0.46,0.46],"color":"#F1C27D","sortingOrder":53,"outlineColor":INK,"outlineWidth":0.03}],position=[0,0.5],children=[
        shape("Hair","Ellipse",(0.5,0.22),"#3B2F2F",(0,0.14),order=54),
        shape("EyeL","Circle",(0.06,0.06),INK,(-0.08,0.0),order=54),shape("EyeR","Circle",(0.06,0.06),INK,(0.1,0.0),order=54),
        shape("Smile","Line",(1,1),INK,(0,0),order=54,points=[(-0.07,-0.09),(0.02,-0.12),(0.1,-0.08)])])])
npc_t={"name":"CityNpc","tag":"Player","components":[{"type":"BoxCollider","center":[0,0.35,-1],"size":[0.9,1.5,0.5]}],
       "children":[node("Model",[{"type":"Animator","controller":"CityNpc_Idle"}],children=[node("Rig",position=[0,0.55],children=[pose])]),
                   shape("Shadow","Ellipse",(0.8,0.16),"#00000033",(0,0.0),order=49),
                   node("AuthoringCamera",[{"type":"Camera","orthographicSize":1.5,"depth":-5},{"type":"CameraInPrefab"}],position=[0,0.5,-10])]}
json.dump(npc_t,open(ROOT+'/templates/CityNpc.json','w'),indent=1)

def track(path,prop,keys,interp="Smooth"):
    return {"path":path,"property":prop,"interpolation":interp,"keys":[{"time":t,"value":v} for t,v in keys]}
P="Rig/Pose"
def clip(name,length,tracks,loop=True): return {"name":name,"clip":{"name":name,"length":length,"loop":loop,"tracks":tracks}}
base_reset=lambda: [track(P,"RotationZ",[(0,0)]),track(P,"PositionY",[(0,0)]),track(P+"/LegLeft","RotationZ",[(0,0)]),track(P+"/LegRight","RotationZ",[(0,0)]),
                    track(P+"/ArmLeft","RotationZ",[(0,0)]),track(P+"/ArmRight","RotationZ",[(0,0)])]
def merge(tr):
    out={ (t['path'],t['property']):t for t in base_reset()}
    for t in tr: out[(t['path'],t['property'])]=t
    return list(out.values())
states=[
 clip("idle",1.2,merge([track(P+"/ArmLeft","RotationZ",[(0,-4),(0.6,3),(1.2,-4)]),track(P+"/ArmRight","RotationZ",[(0,4),(0.6,-3),(1.2,4)]),
                        track(P,"PositionY",[(0,0),(0.6,0.03),(1.2,0)])])),
 clip("city_walk",0.6,merge([track(P+"/LegLeft","RotationZ",[(0,25),(0.3,-25),(0.6,25)]),track(P+"/LegRight","RotationZ",[(0,-25),(0.3,25),(0.6,-25)]),
                             track(P+"/ArmLeft","RotationZ",[(0,-25),(0.3,25),(0.6,-25)]),track(P+"/ArmRight","RotationZ",[(0,25),(0.3,-25),(0.6,25)]),
                             track(P,"PositionY",[(0,0),(0.15,0.05),(0.3,0),(0.45,0.05),(0.6,0)])])),
 clip("city_sit",1.6,merge([track(P+"/LegLeft","RotationZ",[(0,-85)]),track(P+"/LegRight","RotationZ",[(0,-80)]),track(P,"PositionY",[(0,-0.22)]),
                            track(P+"/ArmLeft","RotationZ",[(0,-20),(0.8,-14),(1.6,-20)]),track(P+"/ArmRight","RotationZ",[(0,20),(0.8,14),(1.6,20)])])),
 clip("city_lie_castle_1",2.0,merge([track(P,"RotationZ",[(0,90)]),track(P,"PositionY",[(0,-0.35),(1.0,-0.32),(2.0,-0.35)]),
                                     track(P+"/ArmRight","RotationZ",[(0,150)]),track(P+"/ArmLeft","RotationZ",[(0,-10)])])),
 clip("city_lie_castle_2",2.0,merge([track(P,"RotationZ",[(0,-90)]),track(P,"PositionY",[(0,-0.35),(1.0,-0.32),(2.0,-0.35)]),
                                     track(P+"/ArmLeft","RotationZ",[(0,-150)]),track(P+"/LegRight","RotationZ",[(0,20),(1,30),(2,20)])])),
 clip("city_float_water",2.0,merge([track(P,"PositionY",[(0,-0.45),(1.0,-0.32),(2.0,-0.45)]),track(P,"RotationZ",[(0,-6),(1.0,6),(2.0,-6)]),
                                    track(P+"/ArmLeft","RotationZ",[(0,-120),(1,-100),(2,-120)]),track(P+"/ArmRight","RotationZ",[(0,120),(1,100),(2,120)])])),
 clip("Say_hello_to_player_when_tap_charater",1.6,merge([track(P+"/ArmRight","RotationZ",[(0,0),(0.2,150),(0.4,120),(0.6,155),(0.8,120),(1.0,155),(1.2,120),(1.6,0)]),
                                                         track(P,"PositionY",[(0,0),(0.3,0.12),(0.6,0),(1.6,0)])]),loop=False),
]
poses={"Idle":"idle","Lie_Castle_1":"city_lie_castle_1","Float":"city_float_water","Walk":"city_walk","Sit":"city_sit","Lie_Castle_2":"city_lie_castle_2"}
for kind,state in poses.items():
    trig=["idle","city_walk","city_sit","city_lie_castle_1","city_lie_castle_2","city_float_water","city_hello"]
    tr=[{"from":"Any","to":s,"trigger":s,"duration":0.08} for s in trig[:-1]]
    tr.append({"from":"Any","to":"Say_hello_to_player_when_tap_charater","trigger":"city_hello","duration":0.08})
    tr.append({"from":"Say_hello_to_player_when_tap_charater","to":state,"hasExitTime":True,"exitTime":1,"duration":0.1})
    ctl={"type":"AnimatorController","parameters":[{"name":t,"type":"Trigger"} for t in trig],"defaultState":"idle","states":states,"transitions":tr}
    json.dump(ctl,open(ROOT+'/config/CityNpc_%s.json'%kind,'w'),indent=1)

bubble={"name":"CityBubbleMessage","position":[0.35,1.55,-0.5],"components":[{"type":"CityBubbleMessage"}],"children":[
    shape("Tail","Polygon",(1,1),"#FFFFFF",(-0.25,-0.3),order=60,outline=INK,ow=0.04,points=[(0,0),(0.3,0.05),(-0.1,-0.3)]),
    shape("Cloud","RoundedRect",(1.5,0.62),"#FFFFFF",(0,0),order=61,outline=INK,ow=0.05,radius=0.3),
    wtext("Hello","Hello!",(0,0),0.34,"#E8454A",order=62)]}
json.dump(bubble,open(ROOT+'/templates/CityBubbleMessage.json','w'),indent=1)

btn={"name":"CityBuildingButton","components":[rt((0.5,0.5),(0.5,0.5),(0,0),(176,190)),panel("#FFFFFF",36,"#C5CEE0",12,raycast=True),
      {"type":"CustomButton","transition":"None"}],
     "children":[node("Frame",[stretch()],[
        node("Selected",[stretch((0,0),(22,22)),panel("#FFC83D",46,"#E0A000",10,shadow=False)],active=False),
        node("Icon",[stretch((0,18),(-24,-60)),{"type":"Image","color":"#FFFFFF","preserveAspect":True,"raycastTarget":False}]),
        # the building's name and how many of its steps stand (filled in by CityUIManager)
        node("Name",[rt((0.5,0),(0.5,0),(0,28),(160,36)),text("Shop",26,"#2B3A55")]),
        node("Steps",[rt((1,1),(1,1),(-34,-24),(68,36)),panel("#1B2547",18,shadow=False)],[
            node("Label",[stretch((0,0),(-8,-4)),text("0/4",24)])])])]}
json.dump(btn,open(ROOT+'/templates/CityBuildingButton.json','w'),indent=1)

# ---------------- the scene ----------------
def coinbar():
    return node("CoinBar",[rt((1,1),(1,1),(-180,-100),(310,100)),panel("#1B2547CC",50,outline="#FFFFFF22",ow=3)],[
        node("Coin",[rt((0,0.5),(0,0.5),(52,2),(96,96)),icon("Coin","#FFC83D","#D99A00")]),
        node("Amount",[rt((0,0.5),(0,0.5),(190,0),(190,76)),text("0",54),{"type":"TextCounter"}])])
def round_btn(name,anchor,pos,glyph,color,rim,size=150,rot=0,caption=None,active=True):
    kids=[node("Icon",[stretch((0,10 if caption else 4),(-70,-70 if caption else -60)),icon(glyph,"#FFFFFF",color,rot)])]
    if caption: kids.append(node("Caption",[rt((0.5,0),(0.5,0),(0,34),(150,40)),text(caption,32)]))
    return button(name,anchor,pos,(size,size),color,rim,kids,active=active,radius=size*0.3)
nextb=button("BtnNext",(1,0.5),(-90,120),(140,140),"#FFB020","#C77F00",[
    node("Unlocked",[stretch()],[node("Icon",[stretch((6,4),(-60,-60)),icon("Play","#FFFFFF","#FFB020")])]),
    node("Locked",[stretch(),panel("#B8BEC9",42,"#8E95A3",14,shadow=False)],[
        node("Shade",[stretch((0,0),(-16,-16)),panel("#A4ABB8",36,shadow=False)]),
        node("Icon",[stretch((0,16),(-72,-72)),icon("Lock","#FFFFFF","#B8BEC9")]),
        node("Level",[rt((0.5,0),(0.5,0),(0,28),(130,40))],[node("Label",[stretch(),text("LV12",32)])])],active=False)],radius=42)
prevb=button("BtnPrevious",(0,0.5),(90,120),(140,140),"#FFB020","#C77F00",[
    node("Icon",[stretch((-6,4),(-60,-60)),icon("Play","#FFFFFF","#FFB020",180)])],radius=42)
strip=node("Strip",[rt((0,0),(1,0),(0,150),(-40,270)),panel("#FFFFFF",48,"#C5CEE0",16)],[
    node("Content",[stretch((0,4),(-40,-50)),{"type":"HorizontalLayoutGroup","spacing":16,"childAlignment":"MiddleCenter","childControlWidth":False,"childControlHeight":False,"childForceExpandWidth":False,"childForceExpandHeight":False}])])
buildb=button("BtnBuild",(1,0),(-225,390),(410,150),"#3CC86E","#2A9A52",[
    node("Icon",[rt((0,0.5),(0,0.5),(75,8),(80,80)),icon("Star","#FFFFFF","#2A9A52")]),
    shadowed_label("LabelGroup","BUILD",72,(40,8),(280,110),"#1E7A41")])
contb=button("BtnContinue",(1,0),(-290,390),(540,150),"#3A8DFF","#2A6BC4",[
    node("Icon",[rt((0,0.5),(0,0.5),(75,8),(80,80)),icon("Play","#FFFFFF","#2A6BC4")]),
    shadowed_label("LabelGroup","CONTINUE",62,(45,8),(360,110),"#1D4F9A")],active=False)
homeb=round_btn("BtnHome",(0,1),(100,-100),"Home","#3A8DFF","#2A6BC4",size=160,caption="HOME")
arrow=node("Arrow",[rt((1,0),(1,0),(-225,545),(140,140)),icon("Play","#FFD23F","#E0A800",90)],active=False)
confetti=[]
cols=["#FF5C8A","#FFD23F","#3A8DFF","#3CC86E","#B48CFF","#FF8A1F"]
for i in range(34):
    x=((i*137)%1000)/1000.0; y=((i*61)%1000)/1000.0
    confetti.append(node("Bit%d"%i,[rt((x,0.45+y*0.5),(x,0.45+y*0.5),(0,0),(30 if i%3 else 18,16 if i%2 else 30)),
        {"type":"Image","color":cols[i%6],"cornerRadius":4,"raycastTarget":False}]))
confetti.append(node("Banner",[rt((0.5,1),(0.5,1),(0,-330),(820,150)),panel("#FF5C8A",70,"#C73A62",16)],[
    shadowed_label("LabelGroup","GREAT JOB!",78,(0,6),(720,120),"#A3284E")]))
phao=node("Confetti",[stretch()],confetti,active=False)
mainui=node("MainUI",[stretch(),{"type":"CityMainUI"}],[homeb,coinbar(),prevb,nextb,strip,buildb,contb])
# build popup
def price_row(name,pos,size,fs,coin=True):
    kids=[]
    if coin: kids.append(node("icoMoney",[rt((0,0.5),(0,0.5),(40,0),(70,70)),icon("Coin","#FFC83D","#D99A00")]))
    kids.append(node("Price",[stretch((35 if coin else 0,0),(-80 if coin else 0,0)),text("100",fs)]))
    return kids
buy=node("BuyPanel",[stretch()],[
    node("IconFrame",[center((0,170),(460,460)),panel("#DCEBFF",48,shadow=False,outline="#C9D8F2",ow=5)],[
        node("BuildingIcon",[stretch((0,0),(-40,-40)),{"type":"Image","color":"#FFFFFF","preserveAspect":True,"raycastTarget":False}])]),
    node("PriceTag",[center((0,-110),(340,80)),panel("#1B2547",40,shadow=False)],[
        node("icoMoney",[rt((0,0.5),(0,0.5),(48,0),(64,64)),icon("Coin","#FFC83D","#D99A00")]),
        node("Price1",[stretch((30,0),(-90,-10)),text("100",52)])]),
    button("BtnBuyCoins",(0.5,0.5),(-180,-290),(380,150),"#3CC86E","#2A9A52",[
        node("icoMoney",[rt((0,0.5),(0,0.5),(62,6),(80,80)),icon("Coin","#FFC83D","#D99A00")]),
        node("Price2",[stretch((40,6),(-100,-20)),text("100",64)])],radius=48),
    node("AdsGroup",[center((200,-290),(380,150))],[
        button("BtnVideo",(0.5,0.5),(0,0),(380,150),"#FF8A1F","#C8630C",[
            node("Icon",[rt((0,0.5),(0,0.5),(70,6),(90,90)),icon("Video","#FFFFFF","#C8630C")]),
            node("AdLabel",[stretch((45,6),(-110,-20)),text("GET",64)]),
            node("Fetch",[rt((1,1),(1,1),(-20,-20),(60,60)),icon("Loading","#FFFFFF")],active=False)],radius=48)]),
    # the tutorial's pointer: beside the lone, centred coin button, clear of the price pill
    node("arrow",[rt((0.5,0.5),(0.5,0.5),(290,-290),(120,120)),icon("Play","#FFD23F","#E0A800",180)],active=False)])
done=node("CompletePanel",[stretch()],[
    node("Flare",[center((0,160),(700,700)),icon("Star","#FFF2B3","#FFE58A")]),
    node("IconFrame",[center((0,160),(440,440)),panel("#DCEBFF",48,shadow=False,outline="#C9D8F2",ow=5)],[
        node("BuildingIcon2",[stretch((0,0),(-40,-40)),{"type":"Image","color":"#FFFFFF","preserveAspect":True,"raycastTarget":False}])]),
    shadowed_label("Done","COMPLETED!",84,(0,-200),(700,120),"#1E7A41"),
    node("Check",[center((0,-320),(110,110)),icon("Check","#3CC86E","#2A9A52")])],active=False)
body=node("Body",[center((0,0),(900,1000))],[
    node("Card",[stretch(),panel("#FFFFFF",64,"#C5CEE0",18)]),
    node("Ribbon",[rt((0.5,1),(0.5,1),(0,-10),(560,120)),panel("#3A8DFF",60,"#2A6BC4",14)],[shadowed_label("Title","BUILD",70,(0,4),(480,100),"#1D4F9A")]),
    buy,done,
    button("BtnBack",(1,1),(-30,-30),(120,120),"#FF5A5F","#B8272C",[node("Icon",[stretch((0,2),(-56,-56)),icon("Cross","#FFFFFF","#B8272C")])],radius=60)])
popup=node("PopupCityBuild",[stretch(),{"type":"PopupCityBuild",
    "buildingIcon":"Canvas/PopupCityBuild/Body/BuyPanel/IconFrame/BuildingIcon",
    "buildingIcon2":"Canvas/PopupCityBuild/Body/CompletePanel/IconFrame/BuildingIcon2",
    "normalPrice1Txt":"Canvas/PopupCityBuild/Body/BuyPanel/PriceTag/Price1",
    "normalPrice2Txt":"Canvas/PopupCityBuild/Body/BuyPanel/BtnBuyCoins/Price2",
    "adPriceTxt":"Canvas/PopupCityBuild/Body/BuyPanel/AdsGroup/BtnVideo/AdLabel",
    "cityUIManager":"CityUI","videoBtn":"Canvas/PopupCityBuild/Body/BuyPanel/AdsGroup/BtnVideo",
    "backButton":"Canvas/PopupCityBuild/Body/BtnBack","completePanel":"Canvas/PopupCityBuild/Body/CompletePanel",
    "imgFlare":"Canvas/PopupCityBuild/Body/CompletePanel/Flare","buyPanel":"Canvas/PopupCityBuild/Body/BuyPanel",
    "adsBtnGroup":"Canvas/PopupCityBuild/Body/BuyPanel/AdsGroup","body":"Canvas/PopupCityBuild/Body",
    "normalBtn":"Canvas/PopupCityBuild/Body/BuyPanel/BtnBuyCoins"}],[
    node("Dim",[stretch((0,0),(2400,4800)),{"type":"Image","color":"#00000099","cornerRadius":0,"raycastTarget":True}]),body])
# fetch icon on the video button
popup_btn=popup["children"][1]["children"][2]["children"][3]["children"][0]
popup_btn["components"][2]["fetchIcon"]="Canvas/PopupCityBuild/Body/BuyPanel/AdsGroup/BtnVideo/Fetch"
touch=node("TouchSurface",[stretch(),{"type":"Image","color":"#00000000","raycastTarget":True},
    {"type":"CityDragHanlder","listClampCam":[{"topLeft":[-10,1.2],"bottomRight":[10,-1.0]}]*3}])
dark=node("DarkPanel",[stretch((0,0),(2400,4800)),{"type":"Image","color":"#000000AA","cornerRadius":0,"raycastTarget":True}],active=False)
canvas=node("Canvas",[{"type":"Canvas","sortingOrder":10},{"type":"RectTransform"}],[touch,dark,mainui,arrow,phao,popup])
ui={"name":"CityUI","components":[{"type":"CityUIManager",
    "zoneList":["City/Zones/Zone%d"%i for i in range(3)],"cityConfig":"CityConfig",
    "moneyTxt":"Canvas/MainUI/CoinBar/Amount","scrollViewContent":"Canvas/MainUI/Strip/Content","btnPrefab":"CityBuildingButton",
    "popupCityBuild":"Canvas/PopupCityBuild","cityMainUI":"Canvas/MainUI","zoneCamPos":["City/CamAnchors/CamZone%d"%i for i in range(3)],
    "fxZone":None,"homeBtn":"Canvas/MainUI/BtnHome","buildBtn":"Canvas/MainUI/BtnBuild","nextBtn":"Canvas/MainUI/BtnNext",
    "previosdBtn":"Canvas/MainUI/BtnPrevious","continueBtn":"Canvas/MainUI/BtnContinue","arrow":"Canvas/Arrow",
    "darkPanel":"Canvas/DarkPanel","phaoGiay":"Canvas/Confetti","bubbleMessage":"CityBubbleMessage"}]}
city=node("City",children=[node("Zones",children=zones),node("CamAnchors",children=anchors),
    node("Scenery",[{"type":"CityZoneScenery","zones":["City/Zones/Zone%d"%i for i in range(3)]}],children=sceneries)])
# scenery refs inside the scene are paths from the scene root
for sc in sceneries:
    for c in sc["children"]:
        for comp in c.get("addComponents",[]):
            if "way" in comp: comp["way"]="City/"+comp["way"]
cam={"name":"Main Camera","tag":"MainCamera","position":[0,-0.1,-10],"components":[{"type":"Camera","orthographicSize":5.6,"backgroundColor":"#8ED3FF"}]}
scene={"name":"City","objects":[cam,{"template":"FeedbackServices"},city,ui,canvas]}
json.dump(scene,open(ROOT+'/scenes/City.json','w'),indent=1)
